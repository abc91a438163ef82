// The forum window's layout data: its own properties and its four controls, one row each, in
// creation order.
#include <utility>

#include "reporting/ForumFenster.h"

namespace {

using rb::Make;

enum Lock { L = 1, T = 2, R = 4, B = 8 };

struct Row {
    const char* name;
    rb::ControlFactory make;
    int left, top, width, height;
    const char* text;
    const char* font;
    bool multiline;
    int locks;
};

constexpr char kIntro[] =
    "Falls Sie einen Fehler in unserem Kelvaro gefunden haben, freuen wir uns über eine "
    "Mitteilung. Sie "
    "können in diesem Fenster die Mitteilungen anderer Anwender lesen und einen eigenen Kommentar "
    "dazu "
    "abgeben. Dieser wird nach dem Absenden im Brisanthe-Forum veröffentlicht.";

using EditAction = void (rb::HTMLViewer::*)();
const std::pair<const char*, EditAction> kEditActions[] = {
    {"EditClear", &rb::HTMLViewer::EditClear},
    {"EditCopy", &rb::HTMLViewer::EditCopy},
    {"EditCut", &rb::HTMLViewer::EditCut},
    {"EditPaste", &rb::HTMLViewer::EditPaste},
    {"EditSelectAll", &rb::HTMLViewer::EditSelectAll},
};

// clang-format off
const Row kControls[] = {
//   Name      Class                  Left Top  Width Height Text    Font           Multiline Locks
    {"Status", Make<rb::Label>,         0, 586, 468,  15,    "",     "SmallSystem", false,    L | R | B},
    {"web",    Make<rb::HTMLViewer>,    0,  88, 600, 499,    "",     "System",      false,    L | T | R | B},
    {"Label1", Make<rb::Label>,        20,  14, 560,  68,    kIntro, "System",      true,     L | T | R},
    {"bar",    Make<rb::ProgressBar>, 480, 582, 100,  18,    "",     "System",      false,    R | B},
};
// clang-format on

const rb::WindowProperties kWindow = [] {
    rb::WindowProperties p;
    p.width = 600;
    p.height = 600;
    p.minWidth = 600;
    p.minHeight = 400;
    p.maxWidth = 32000;
    p.maxHeight = 32000;
    p.title = QStringLiteral("Problem melden");
    p.frame = 0;
    p.placement = 0;
    p.visible = true;
    p.resizeable = true;
    p.liveResize = true;
    p.closeButton = true;
    p.minimizeButton = true;
    p.maximizeButton = false;
    p.fullScreenButton = false;
    p.fullScreen = false;
    p.menuBarVisible = true;
    p.composite = true;
    p.hasBackColor = true;
    p.backColor = QColor(0xFF, 0xFF, 0xFF);
    return p;
}();

rb::ControlSpec SpecOf(const Row& row) {
    rb::ControlSpec props;
    props.left = row.left;
    props.top = row.top;
    props.width = row.width;
    props.height = row.height;
    props.text = QString::fromUtf8(row.text);
    props.font = QString::fromUtf8(row.font);
    props.textColor = QColor(0, 0, 0);
    props.multiline = row.multiline;
    props.lockLeft = (row.locks & L) != 0;
    props.lockTop = (row.locks & T) != 0;
    props.lockRight = (row.locks & R) != 0;
    props.lockBottom = (row.locks & B) != 0;
    return props;
}

}  // namespace

void ForumFenster::Layout() {
    _SetProperties(kWindow);
}

void ForumFenster::CreateControls() {
    _CreateControls0();
}

void ForumFenster::_CreateControls0() {
    for (const Row& row : kControls) {
        const QString name = QString::fromUtf8(row.name);
        rb::RectControl* control = _AddControl(name, row.make());
        if (auto* label = dynamic_cast<rb::Label*>(control)) label->TextUnit = 0;
        control->_SetProperties(SpecOf(row));
        if (auto* bar = dynamic_cast<rb::ProgressBar*>(control)) {
            bar->SetValue(0);
            bar->SetMaximum(100);
        }
        if (auto* viewer = dynamic_cast<rb::HTMLViewer*>(control)) {
            viewer->Renderer = 0;
            // The Edit menu acts on the page while the web view has the focus.
            for (const auto& [item, action] : kEditActions)
                viewer->_AddMenuHandler(QString::fromUtf8(item), [viewer, action] {
                    (viewer->*action)();
                    return true;
                });
            viewer->OnDocumentProgressChanged = [this](rb::HTMLViewer& v, const QString& url,
                                                       int percent) {
                web_DocumentProgressChanged(v, url, percent);
            };
            viewer->OnDocumentBegin = [this](rb::HTMLViewer& v, const QString& url) {
                web_DocumentBegin(v, url);
            };
            viewer->OnDocumentComplete = [this](rb::HTMLViewer& v, const QString& url) {
                web_DocumentComplete(v, url);
            };
            viewer->OnStatusChanged = [this](rb::HTMLViewer& v, const QString& s) {
                web_StatusChanged(v, s);
            };
            viewer->OnTitleChanged = [this](rb::HTMLViewer& v, const QString& t) {
                web_TitleChanged(v, t);
            };
            viewer->OnError = [this](rb::HTMLViewer& v, int n, const QString& m) {
                web_Error(v, n, m);
            };
            viewer->OnSecurityChanged = [this](rb::HTMLViewer& v, bool secure) {
                web_SecurityChanged(v, secure);
            };
            viewer->OnNewWindow = [this](rb::HTMLViewer& v) { return web_NewWindow(v); };
            viewer->OnCancelLoad = [this](rb::HTMLViewer& v, const QString& url) {
                return web_CancelLoad(v, url);
            };
        }
    }
}
