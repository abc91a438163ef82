#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <typeindex>
#include <vector>

#include "platform/base/Runtime.h"
#include "platform/base/RuntimeException.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"

class QDialog;
class QMenuBar;
class QWidget;

namespace rb {

class MenuBar;
class MenuItem;
class ModalDialogScope;
class WindowWidget;

// A top-level window built from layout data. Subclasses fill in the hooks; the framework
// calls Layout, CreateControls and AddMenuHandlers before any Open event. Coordinates are
// those of the content area, which has exactly the layout's size (a menu bar lies above it).
class Window : public QObject {
    Q_OBJECT

  public:
    Window();
    ~Window() override;

    // ---- hooks ----
    virtual void Layout() {}
    virtual void CreateControls() {}
    virtual void AddMenuHandlers() {}
    virtual void Event_Open() {}
    virtual void Event_Close() {}

    // Runs the hooks, raises the controls' Open events and then the window's, and shows
    // the window when its layout says Visible. Exceptions from the hooks pass on (the
    // window is then unusable); those of Open events go to the unhandled-exception path.
    void Build();

    // ---- layout ----
    void _SetProperties(const WindowProperties& props);
    rb::MenuBar* GetMenuBar() const { return menuBar_; }
    void SetMenuBar(rb::MenuBar* bar) { menuBar_ = bar; }

    // Makes the controls of `rows` in order (see Layout.h): each row's control is added,
    // given its design picture and properties, bound to its events, then set up.
    void AddControls(std::span<const ControlRow> rows);
    // Adds `control` under `name`; the window owns it.
    RectControl* _AddControl(const QString& name, std::unique_ptr<RectControl> control);
    // The control added under `name`, or nullptr.
    RectControl* _ControlByName(const QString& name) const;
    // The control `name` as class C; NilObjectException when missing, IllegalCastException
    // when of another class.
    template <class C>
    C* ControlAs(const QString& name) const {
        return Cast<C>(_ControlByName(name));
    }
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    RectControl* Control(int index) const;

    void _AddMenuHandler(const QString& name, std::function<bool()> handler);
    const std::function<bool()>* MenuHandler(const QString& name) const;

    // ---- state ----
    QString Title() const;
    void SetTitle(const QString& title);
    bool Visible() const;
    int Width() const;
    int Height() const;
    // Shows the window and brings it to the front.
    void Show();
    // Shows the window modally and returns when it has closed.
    void ShowModal();
    void Hide();
    // Stops the window's timers, raises Close, then ends the window; the object (with its
    // timers) is deleted afterwards. Dialogs still open over the window are cancelled, and
    // the deletion waits until the last of them has returned.
    void Close();
    bool Closed() const { return closed_; }
    // True while a save dialog or message box runs over this window.
    bool HasOpenDialog() const { return !dialogs_.empty(); }
    void Refresh(bool eraseBackground = true);
    // Presses the visible, enabled cancel button as Escape does; false when there is none.
    bool PressCancelButton();

    QWidget* TopWidget() const;
    QWidget* Content() const { return content_; }
    QMenuBar* QtMenuBar() const { return qtMenuBar_; }
    // Device pixels per point of the screen the window is on.
    double BackingScaleFactor() const;

    // Runs the menu command `name` as choosing it in this window would; false when no
    // handler took it.
    bool DoMenuCommand(const QString& name);

  Q_SIGNALS:
    void refreshed();
    void closed();

  private:
    friend class WindowWidget;
    friend class ContentWidget;
    friend class ModalDialogScope;
    void BuildQtMenuBar();
    void UpdateMenuEnabling(MenuItem* menu);
    void ApplyLocks(QSize oldSize, QSize newSize);
    void CentreOnMainScreen();

    QPointer<WindowWidget> top_;
    QWidget* content_ = nullptr;
    QMenuBar* qtMenuBar_ = nullptr;
    rb::MenuBar* menuBar_ = nullptr;
    WindowProperties props_;
    std::vector<std::unique_ptr<RectControl>> controls_;
    std::map<QString, std::function<bool()>> menuHandlers_;
    // Dialogs running over this window, innermost last.
    std::vector<QPointer<QDialog>> dialogs_;
    bool closed_ = false;
    bool placed_ = false;
    LiveObject live_;
};

// The parent for a dialog opened now: the modal widget in front, else the active window, else
// the front one of our visible windows.
QWidget* DialogParent();

// Wraps the run of a modal dialog over the window that owns the dialog's parent. The window
// must not be deleted inside the dialog's event loop (the dialog is its child, and a frame
// below still runs the window's code): closing the window meanwhile cancels the dialog, and the
// window is deleted only once every such dialog has returned.
class ModalDialogScope {
  public:
    explicit ModalDialogScope(QDialog& dialog);
    ~ModalDialogScope();
    ModalDialogScope(const ModalDialogScope&) = delete;
    ModalDialogScope& operator=(const ModalDialogScope&) = delete;

    // True when the dialog's window closed while the dialog ran.
    bool WindowClosed() const;

  private:
    QPointer<Window> window_;
    QDialog* dialog_;
};

// Implicit single instances: one per window class, made on first use, kept while open.
namespace detail {
Window* FindImplicit(std::type_index type);
void RegisterImplicit(std::type_index type, Window* window);
void UnregisterImplicit(Window* window);
}  // namespace detail

template <class W>
W* ImplicitInstance() {
    if (Window* w = detail::FindImplicit(typeid(W))) return static_cast<W*>(w);
    auto* w = new W();
    detail::RegisterImplicit(typeid(W), w);
    try {
        w->Build();
    } catch (...) {
        detail::UnregisterImplicit(w);
        w->deleteLater();
        throw;
    }
    return w;
}

// Declares a window's accessor of its control `Name`, typed as `Class`.
#define RB_CONTROL_ACCESSOR(Class, Name)                \
    Class* Name() const {                               \
        return ControlAs<Class>(QStringLiteral(#Name)); \
    }

// The window's backing scale factor, as the plugin kit names it.
inline double BackingScaleFactorMBS(const Window& window) {
    return window.BackingScaleFactor();
}

// All windows that are open, front first.
std::vector<Window*> OpenWindows();
// Closes every open window (their Close events run).
void CloseAllWindows();

}  // namespace rb
