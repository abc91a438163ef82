#pragma once

// The one layout format of every window: the window's own properties, and a table of
// control rows that Window::AddControls turns into controls, in order.
//
//   const rb::WindowProperties kWindow{.title = QStringLiteral("Kelvaro"), .width = 640,
//                                      .height = 477};
//   const rb::ControlRow kControls[] = {
//   //  Name          Class                 Left Top Width Height Text      Style  Flags
//      {"StaticText1", rb::Make<rb::Label>,  42, 181, 150, 20,  "CPU",    kGrey},
//      {"iCPU",        rb::Make<rb::Label>, 316, 181, 100, 20,  "?",      kGrey, Flags::Hidden},
//      {.name = "PushButton1", .make = rb::Make<rb::PushButton>, .left = 42, .top = 437,
//       .width = 187, .height = 20, .text = "PPC-Programme suchen",
//       .on = {rb::on::Action<&MyWindow::PushButton1_Action>}},
//   };
//   void MyWindow::Layout() { _SetProperties(kWindow); }
//   void MyWindow::CreateControls() { AddControls(kControls); }
//
// Events are bound to member functions of the window, up to four per row. A handler takes
// the control (as the class the row makes, or a base of it) followed by the event's
// arguments. rb::on::Action, Open, MouseDown, ... find the control's `OnX` member from the
// handler's first parameter; rb::on::Event<&Class::OnX, &Window::Handler> binds any
// std::function member `OnX` a control class has, so a new control with new events needs no
// change here (add a one-line alias below when an event is common).
//
// What only one class has (a list box's column count, a text field's limit, placing a control
// on a tab panel page) goes in the row's `setup`: a plain function run last, with the control
// already in its window (control.Window()). rb::Setup<&F> lets F take the control as its own
// class:
//   void ThreeColumns(rb::Listbox& list) { list.SetColumnCount(3); }
//   {.name = "List1", .make = rb::Make<rb::Listbox>, ..., .setup = rb::Setup<&ThreeColumns>}

#include <QColor>
#include <QString>
#include <array>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/base/Picture.h"
#include "platform/base/RuntimeException.h"
#include "platform/ui/Controls.h"

namespace rb {

class Window;

// Where a window is first shown: the framework's default place, or centred on the main screen.
enum class Placement { Default, MainScreenCentre };

// A window's own properties; a window's record states only what differs from these.
// Minimum and maximum sizes apply to resizeable windows; the maximize button needs one too.
struct WindowProperties {
    QString title{};
    int width = 300;
    int height = 300;
    int minWidth = 64;
    int minHeight = 64;
    int maxWidth = 32000;
    int maxHeight = 32000;
    bool visible = true;
    bool resizeable = false;
    bool closeButton = true;
    bool minimizeButton = true;
    bool maximizeButton = false;
    bool menuBarVisible = true;
    QColor backColor{};  // invalid: the platform's own
    // A visible window is shown once its controls are made, before its Open event runs,
    // instead of after it.
    bool showBeforeOpen = false;
    Placement placement = Placement::Default;
};

// How a control's text looks. Fonts are Mac font names (see MacFont).
struct TextStyle {
    const char* font = "System";
    double size = 0;  // 0: the font's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color{};  // invalid: the platform's default
    int align = 0;   // Label::Align*
};

// A control's flags; a row names only those that differ from a visible, enabled, single-line
// control with no locked edges.
enum class Flags : unsigned {
    None = 0,
    Hidden = 1u << 0,
    Disabled = 1u << 1,
    Multiline = 1u << 2,
    ReadOnly = 1u << 3,
    LockLeft = 1u << 4,
    LockTop = 1u << 5,
    LockRight = 1u << 6,
    LockBottom = 1u << 7,
    LockAll = LockLeft | LockTop | LockRight | LockBottom,
    Cancel = 1u << 8,      // the window's cancel button: Escape presses it
    SpellCheck = 1u << 9,  // a text area underlines misspelt words
};
constexpr Flags operator|(Flags a, Flags b) {
    return static_cast<Flags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(Flags set, Flags flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) ==
           static_cast<unsigned>(flag);
}

// A row's text: UTF-8 in the table, or a function for texts kept elsewhere. Both convert
// implicitly, so a row writes "Text" or infotexts::CPU.
class LayoutText {
  public:
    constexpr LayoutText() = default;
    constexpr LayoutText(const char* utf8) : utf8_(utf8) {}
    constexpr LayoutText(QString (*make)()) : make_(make) {}
    QString Resolve() const {
        if (make_ != nullptr) return make_();
        return utf8_ != nullptr ? QString::fromUtf8(utf8_) : QString();
    }

  private:
    const char* utf8_ = nullptr;
    QString (*make_)() = nullptr;
};

// Connects one event of `control` to a member function of `window`.
using EventBinder = void (*)(Window& window, RectControl& control);
using PictureItem = PicturePtr (*)();

// One control of a window's layout table.
struct ControlRow {
    const char* name = nullptr;  // also the name of the window's accessor
    ControlFactory make = nullptr;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    LayoutText text{};
    TextStyle style{};
    Flags flags = Flags::None;
    PictureItem design = nullptr;  // the canvas's backdrop as laid out
    std::array<EventBinder, 4> on = {};
    void (*setup)(RectControl& control) = nullptr;  // class-specific extras, run last
};

namespace detail {

template <class T>
struct MemberFunction;
template <class R, class W, class... P>
struct MemberFunction<R (W::*)(P...)> {
    using Window = W;
    using Params = std::tuple<P...>;
};

// The control class a handler takes as its first parameter.
template <auto Handler>
using ControlOf = std::remove_cvref_t<
    std::tuple_element_t<0, typename MemberFunction<decltype(Handler)>::Params>>;

// Hands `arg` to a handler parameter of type P: a control passed as a base class reaches a
// handler that takes its own class.
template <class P, class A>
decltype(auto) Adapt(A& arg) {
    using Wanted = std::remove_reference_t<P>;
    if constexpr (std::is_base_of_v<RectControl, Wanted> && !std::is_same_v<Wanted, A>)
        return *Cast<Wanted>(&arg);
    else
        return (arg);
}

template <class T>
struct EventSlot;
template <class C, class R, class... A>
struct EventSlot<std::function<R(A...)> C::*> {
    using Control = C;

    template <auto Handler, class W>
    static std::function<R(A...)> To(W& window) {
        using Params = typename MemberFunction<decltype(Handler)>::Params;
        static_assert(std::tuple_size_v<Params> == sizeof...(A),
                      "the handler takes the event's arguments");
        return [&window](A... args) -> R {
            return [&]<std::size_t... I>(std::index_sequence<I...>)->R {
                return (window.*Handler)(Adapt<std::tuple_element_t<I, Params>>(args)...);
            }
            (std::index_sequence_for<A...>{});
        };
    }
};

template <auto Event, auto Handler>
void Bind(Window& window, RectControl& control) {
    using W = typename MemberFunction<decltype(Handler)>::Window;
    using Slot = EventSlot<decltype(Event)>;
    auto* c = Cast<typename Slot::Control>(&control);
    c->*Event = Slot::template To<Handler>(*Cast<W>(&window));
}

template <class T>
struct FreeFunction;
template <class C>
struct FreeFunction<void (*)(C&)> {
    using Control = C;
};

}  // namespace detail

// Event bindings for ControlRow::on. Event<&Class::OnX, &Window::Handler> binds any event a
// control class offers as a std::function member; the others name the common ones and take
// the control's class from the handler's first parameter.
namespace on {
template <auto Slot, auto Handler>
inline constexpr EventBinder Event = &detail::Bind<Slot, Handler>;
template <auto Handler>
inline constexpr EventBinder Open = Event<&detail::ControlOf<Handler>::OnOpen, Handler>;
template <auto Handler>
inline constexpr EventBinder Action = Event<&detail::ControlOf<Handler>::OnAction, Handler>;
template <auto Handler>
inline constexpr EventBinder Change = Event<&detail::ControlOf<Handler>::OnChange, Handler>;
template <auto Handler>
inline constexpr EventBinder TextChange = Event<&detail::ControlOf<Handler>::OnTextChange, Handler>;
template <auto Handler>
inline constexpr EventBinder MouseDown = Event<&detail::ControlOf<Handler>::OnMouseDown, Handler>;
template <auto Handler>
inline constexpr EventBinder MouseUp = Event<&detail::ControlOf<Handler>::OnMouseUp, Handler>;
template <auto Handler>
inline constexpr EventBinder Paint = Event<&detail::ControlOf<Handler>::OnPaint, Handler>;
}  // namespace on

// A row's setup function that takes the control as its own class C: Setup<&F> with
// void F(C&). Raises IllegalCastException when the row makes another class.
template <auto F>
void Setup(RectControl& control) {
    F(*Cast<typename detail::FreeFunction<decltype(F)>::Control>(&control));
}

}  // namespace rb
