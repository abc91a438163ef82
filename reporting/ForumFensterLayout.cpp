// The forum window's layout data: its own properties and its four controls, one row each, in
// creation order.
#include <utility>

#include "platform/ui/Layout.h"
#include "reporting/ForumFenster.h"

namespace {

using rb::Make;
using enum rb::Flags;
namespace on = rb::on;

// The minimum width equals the width, so the window can grow wider but never narrower; only its
// height can shrink, down to 400.
const rb::WindowProperties kWindow{.title = QStringLiteral("Problem melden"),
                                   .width = 600,
                                   .height = 600,
                                   .minWidth = 600,
                                   .minHeight = 400,
                                   .resizeable = true,
                                   .backColor = QColor(0xFF, 0xFF, 0xFF)};

const rb::TextStyle kSmall{.font = "SmallSystem", .color = QColor(0, 0, 0)};
const rb::TextStyle kSystem{.font = "System", .color = QColor(0, 0, 0)};

// Shown in Label1, a multiline label 560 wide and 68 high above the web view.
constexpr char kIntro[] =
    "Falls Sie einen Fehler in unserem Kelvaro gefunden haben, freuen wir uns über eine "
    "Mitteilung. Sie "
    "können in diesem Fenster die Mitteilungen anderer Anwender lesen und einen eigenen Kommentar "
    "dazu "
    "abgeben. Dieser wird nach dem Absenden im Brisanthe-Forum veröffentlicht.";

using EditAction = void (rb::HTMLViewer::*)();
// Maps each Edit menu item to the viewer method it runs, so these commands act on the page.
const std::pair<const char*, EditAction> kEditActions[] = {
    {"EditClear", &rb::HTMLViewer::EditClear},
    {"EditCopy", &rb::HTMLViewer::EditCopy},
    {"EditCut", &rb::HTMLViewer::EditCut},
    {"EditPaste", &rb::HTMLViewer::EditPaste},
    {"EditSelectAll", &rb::HTMLViewer::EditSelectAll},
};

// The web view's menu items (the Edit menu acts on the page while it has the focus), then its
// nine events.
void SetUpWeb(rb::HTMLViewer& web) {
    web.Renderer = 0;
    // The handlers capture the viewer by reference, so they are only valid while that viewer
    // lives.
    for (const auto& [item, action] : kEditActions)
        web._AddMenuHandler(QString::fromUtf8(item), [&web, action] {
            (web.*action)();
            return true;
        });
    using V = rb::HTMLViewer;
    using F = ForumFenster;
    // Each binder connects one viewer event to the ForumFenster handler of the same name.
    constexpr rb::EventBinder kEvents[] = {
        on::Event<&V::OnDocumentProgressChanged, &F::web_DocumentProgressChanged>,
        on::Event<&V::OnDocumentBegin, &F::web_DocumentBegin>,
        on::Event<&V::OnDocumentComplete, &F::web_DocumentComplete>,
        on::Event<&V::OnStatusChanged, &F::web_StatusChanged>,
        on::Event<&V::OnTitleChanged, &F::web_TitleChanged>,
        on::Event<&V::OnError, &F::web_Error>,
        on::Event<&V::OnSecurityChanged, &F::web_SecurityChanged>,
        on::Event<&V::OnNewWindow, &F::web_NewWindow>,
        on::Event<&V::OnCancelLoad, &F::web_CancelLoad>,
    };
    // web.Window() is dereferenced, so the viewer must already belong to its window when this
    // setup runs.
    for (rb::EventBinder bind : kEvents) bind(*web.Window(), web);
}

// A range of 0 to 100 matches the percentages from progress events and the 0 and 100 set at begin
// and completion.
void SetUpBar(rb::ProgressBar& bar) {
    bar.SetValue(0);
    bar.SetMaximum(100);
}

// clang-format off
const rb::ControlRow kControls[] = {
//   Name      Class                  Left Top  Width Height Text    Style    Flags
    {"Status", Make<rb::Label>,         0, 586, 468,  15,    "",     kSmall,  LockLeft | LockRight | LockBottom},
    {.name = "web", .make = Make<rb::HTMLViewer>, .left = 0, .top = 88, .width = 600, .height = 499,
     .flags = LockAll, .setup = rb::Setup<&SetUpWeb>},
    {"Label1", Make<rb::Label>,        20,  14, 560,  68,    kIntro, kSystem, Multiline | LockLeft | LockTop | LockRight},
    {.name = "bar", .make = Make<rb::ProgressBar>, .left = 480, .top = 582, .width = 100, .height = 18,
     .flags = LockRight | LockBottom, .setup = rb::Setup<&SetUpBar>},
};
// clang-format on

}  // namespace

// Only the window's own properties are set here; the controls come from CreateControls.
void ForumFenster::Layout() {
    _SetProperties(kWindow);
}

// Goes through the virtual _CreateControls0, so a subclass can replace the whole control set.
void ForumFenster::CreateControls() {
    _CreateControls0();
}

void ForumFenster::AddMenuHandlers() {
    // Closes only this window; each window made by web_NewWindow has its own handler.
    _AddMenuHandler(QStringLiteral("FileClose"), [this] {
        Close();
        return true;
    });
}

void ForumFenster::_CreateControls0() {
    // Makes Status, web, Label1 and bar in row order; the web view starts at 88, just below the
    // intro label, which ends at 14 + 68 = 82.
    AddControls(kControls);
}
