// The main window's layout data: the window's own properties and its 55 controls, one row
// each, in creation order.
#include <span>

#include "app/MainWindow.h"
#include "app/MenuBar1.h"
#include "app/Pictures.h"

namespace {

using rb::Make;

enum class Look { None, Grey, WhiteBold };
using PictureItem = rb::PicturePtr (*)();

struct Events {
    void (MainWindow::*action)(rb::PushButton&) = nullptr;
    bool (MainWindow::*mouseDown)(rb::Canvas&, int, int) = nullptr;
    void (MainWindow::*mouseUp)(rb::Canvas&, int, int) = nullptr;
};

Events Action(void (MainWindow::*handler)(rb::PushButton&)) { return {handler, nullptr, nullptr}; }
Events Mouse(bool (MainWindow::*down)(rb::Canvas&, int, int), void (MainWindow::*up)(rb::Canvas&, int, int)) {
    return {nullptr, down, up};
}

struct Row {
    const char* name;
    rb::ControlFactory make;
    int left, top, width, height;
    const char* text;
    Look look;
    PictureItem design;
    Events events;
};

// clang-format off
const Row kControls[] = {
//   Name             Class                    Left Top  Width Height Text                    Look             Design picture                       Events
    {"Canvas3",       Make<SchriftKVCanvas>,   168,  83, 304,  16,   "",                      Look::None,      nullptr,                             {}},
    {"StaticText1",   Make<rb::Label>,          42, 181, 150,  20,   "CPU",                   Look::Grey,      nullptr,                             {}},
    {"Canvas1",       Make<BrisantheCanvas>,     0,   0, 640,  58,   "",                      Look::None,      mavericks_header_grafik_1280x116_v1, {}},
    {"PushButton1",   Make<rb::PushButton>,     42, 437, 187,  20,   "PPC-Programme suchen",  Look::None,      nullptr,                             Action(&MainWindow::PushButton1_Action)},
    {"oCPU",          Make<AmpelCanvas>,       424, 182, 133,  18,   "",                      Look::None,      Anzeigebalken_rot,                   {}},
    {"oRAM",          Make<AmpelCanvas>,       424, 214, 133,  18,   "",                      Look::None,      Anzeigebalken_rot,                   {}},
    {"oHD",           Make<AmpelCanvas>,       424, 246, 133,  18,   "",                      Look::None,      Anzeigebalken_rot,                   {}},
    {"oVRAM",         Make<AmpelCanvas>,       424, 278, 133,  18,   "",                      Look::None,      Anzeigebalken_rot,                   {}},
    {"oCL",           Make<AmpelCanvas>,       424, 310, 133,  18,   "",                      Look::None,      Anzeigebalken_rot,                   {}},
    {"o64",           Make<AmpelCanvas>,       424, 342, 133,  18,   "",                      Look::None,      Anzeigebalken_rot,                   {}},
    {"Canvas2",       Make<rb::Canvas>,         31, 118, 582,  19,   "",                      Look::None,      Grauer_Balken,                       {}},
    {"StaticText2",   Make<rb::Label>,          42, 117, 150,  20,   "Komponente",            Look::WhiteBold, nullptr,                             {}},
    {"StaticText22",  Make<rb::Label>,          42, 213, 150,  20,   "RAM (Arbeitsspeicher)", Look::Grey,      nullptr,                             {}},
    {"StaticText24",  Make<rb::Label>,          42, 245, 150,  20,   "Festplatte",            Look::Grey,      nullptr,                             {}},
    {"StaticText25",  Make<rb::Label>,          42, 277, 150,  20,   "Video-RAM",             Look::Grey,      nullptr,                             {}},
    {"StaticText26",  Make<rb::Label>,          42, 309, 150,  20,   "OpenCL GPU",            Look::Grey,      nullptr,                             {}},
    {"StaticText27",  Make<rb::Label>,          42, 341, 150,  20,   "64-Bit-Modus",          Look::Grey,      nullptr,                             {}},
    {"StaticText28",  Make<rb::Label>,         204, 118, 100,  20,   "Benötigt",              Look::WhiteBold, nullptr,                             {}},
    {"StaticText29",  Make<rb::Label>,         204, 181, 100,  20,   "Intel",                 Look::Grey,      nullptr,                             {}},
    {"StaticText30",  Make<rb::Label>,         204, 213, 100,  20,   "2,0 GB",                Look::Grey,      nullptr,                             {}},
    {"StaticText31",  Make<rb::Label>,         204, 245, 100,  20,   "10 GB",                 Look::Grey,      nullptr,                             {}},
    {"StaticText32",  Make<rb::Label>,         204, 277, 100,  20,   "64 MB",                 Look::Grey,      nullptr,                             {}},
    {"StaticText33",  Make<rb::Label>,         204, 309, 100,  20,   "Empfohlen",             Look::Grey,      nullptr,                             {}},
    {"StaticText34",  Make<rb::Label>,         204, 341, 100,  20,   "Benötigt",              Look::Grey,      nullptr,                             {}},
    {"StaticText35",  Make<rb::Label>,         316, 118, 100,  20,   "Vorhanden",             Look::WhiteBold, nullptr,                             {}},
    {"iCPU",          Make<rb::Label>,         316, 181, 100,  20,   "?",                     Look::Grey,      nullptr,                             {}},
    {"iRAM",          Make<rb::Label>,         316, 213, 100,  20,   "?",                     Look::Grey,      nullptr,                             {}},
    {"iHD",           Make<rb::Label>,         316, 245, 100,  20,   "?",                     Look::Grey,      nullptr,                             {}},
    {"iVRAM",         Make<rb::Label>,         316, 277, 100,  20,   "?",                     Look::Grey,      nullptr,                             {}},
    {"iOpenCL",       Make<rb::Label>,         316, 309, 100,  20,   "?",                     Look::Grey,      nullptr,                             {}},
    // _CreateControls1 starts here.
    {"i64bit",        Make<rb::Label>,         316, 341, 100,  20,   "?",                     Look::Grey,      nullptr,                             {}},
    {"StaticText36",  Make<rb::Label>,         424, 117, 100,  20,   "Kompatibel",            Look::WhiteBold, nullptr,                             {}},
    {"hCPU",          Make<rb::Canvas>,        600, 184,  13,  13,   "",                      Look::None,      button_fragezeichen,                 Mouse(&MainWindow::hCPU_MouseDown, &MainWindow::hCPU_MouseUp)},
    {"hRAM",          Make<rb::Canvas>,        600, 216,  13,  13,   "",                      Look::None,      button_fragezeichen,                 Mouse(&MainWindow::hRAM_MouseDown, &MainWindow::hRAM_MouseUp)},
    {"hHD",           Make<rb::Canvas>,        600, 248,  13,  13,   "",                      Look::None,      button_fragezeichen,                 Mouse(&MainWindow::hHD_MouseDown, &MainWindow::hHD_MouseUp)},
    {"hVRAM",         Make<rb::Canvas>,        600, 280,  13,  13,   "",                      Look::None,      button_fragezeichen,                 Mouse(&MainWindow::hVRAM_MouseDown, &MainWindow::hVRAM_MouseUp)},
    {"hOpenCL",       Make<rb::Canvas>,        600, 312,  13,  13,   "",                      Look::None,      button_fragezeichen,                 Mouse(&MainWindow::hOpenCL_MouseDown, &MainWindow::hOpenCL_MouseUp)},
    {"h64",           Make<rb::Canvas>,        600, 344,  13,  13,   "",                      Look::None,      button_fragezeichen,                 Mouse(&MainWindow::h64_MouseDown, &MainWindow::h64_MouseUp)},
    {"oOS",           Make<AmpelCanvas>,       424, 374, 133,  18,   "",                      Look::None,      Anzeigebalken_rot,                   {}},
    {"StaticText37",  Make<rb::Label>,          42, 373, 150,  20,   "OS X Version",          Look::Grey,      nullptr,                             {}},
    {"StaticText38",  Make<rb::Label>,         204, 373, 100,  20,   "10.6.6",                Look::Grey,      nullptr,                             {}},
    {"iOS",           Make<rb::Label>,         316, 373, 100,  20,   "?",                     Look::Grey,      nullptr,                             {}},
    {"hOS",           Make<rb::Canvas>,        600, 376,  13,  13,   "",                      Look::None,      button_fragezeichen,                 Mouse(&MainWindow::hOS_MouseDown, &MainWindow::hOS_MouseUp)},
    {"oAppStore",     Make<AmpelCanvas>,       424, 406, 133,  18,   "",                      Look::None,      Anzeigebalken_rot,                   {}},
    {"StaticText39",  Make<rb::Label>,          42, 405, 150,  20,   "App Store",             Look::Grey,      nullptr,                             {}},
    {"StaticText40",  Make<rb::Label>,         204, 405, 100,  20,   "Benötigt",              Look::Grey,      nullptr,                             {}},
    {"iAppStore",     Make<rb::Label>,         316, 405, 100,  20,   "?",                     Look::Grey,      nullptr,                             {}},
    {"hAppStore",     Make<rb::Canvas>,        600, 408,  13,  13,   "",                      Look::None,      button_fragezeichen,                 Mouse(&MainWindow::hAppStore_MouseDown, &MainWindow::hAppStore_MouseUp)},
    {"StaticText11",  Make<rb::Label>,          42, 149, 150,  20,   "Mac Modell",            Look::Grey,      nullptr,                             {}},
    {"oModell",       Make<AmpelCanvas>,       424, 150, 133,  18,   "",                      Look::None,      Anzeigebalken_rot,                   {}},
    {"StaticText291", Make<rb::Label>,         204, 149, 100,  20,   "Neueres",               Look::Grey,      nullptr,                             {}},
    {"iModell",       Make<rb::Label>,         316, 149, 100,  20,   "?",                     Look::Grey,      nullptr,                             {}},
    {"hModell",       Make<rb::Canvas>,        600, 152,  13,  13,   "",                      Look::None,      button_fragezeichen,                 Mouse(&MainWindow::hModell_MouseDown, &MainWindow::hModell_MouseUp)},
    {"PushButton2",   Make<rb::PushButton>,    426, 437, 187,  20,   "Fehler melden",         Look::None,      nullptr,                             Action(&MainWindow::PushButton2_Action)},
    {"PushButton3",   Make<rb::PushButton>,    241, 437, 173,  20,   "Extensions suchen",     Look::None,      nullptr,                             Action(&MainWindow::PushButton3_Action)},
};
// clang-format on

constexpr size_t kFirstOfSecondHalf = 30;

const rb::WindowProperties kWindow = [] {
    rb::WindowProperties p;
    p.width = 640;
    p.height = 477;
    p.minWidth = 640;
    p.minHeight = 400;
    p.maxWidth = 32000;
    p.maxHeight = 32000;
    p.title = QStringLiteral("Kelvaro");
    p.frame = 0;
    p.placement = 0;
    p.visible = true;
    p.resizeable = false;
    p.liveResize = true;
    p.closeButton = true;
    p.minimizeButton = true;
    p.maximizeButton = false;
    p.fullScreenButton = false;
    p.fullScreen = false;
    p.menuBarVisible = true;
    p.composite = false;
    p.hasBackColor = false;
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
    props.font = QStringLiteral("System");
    switch (row.look) {
        case Look::Grey:
            props.textColor = QColor(0x4C, 0x4C, 0x4C);
            break;
        case Look::WhiteBold:
            props.textColor = QColor(0xFF, 0xFF, 0xFF);
            props.bold = true;
            break;
        case Look::None:
            break;
    }
    return props;
}

void Create(MainWindow& w, std::span<const Row> rows) {
    for (const Row& row : rows) {
        const QString name = QString::fromUtf8(row.name);
        w._AddControl(name, row.make());
        rb::RectControl* control = w._ControlByName(name);
        if (auto* label = dynamic_cast<rb::Label*>(control)) label->TextUnit = 0;
        if (auto* button = dynamic_cast<rb::PushButton*>(control)) button->TextUnit = 0;
        if (row.design != nullptr) rb::Cast<rb::Canvas>(control)->SetBackdrop(row.design());
        control->_SetProperties(SpecOf(row));
        const Events& ev = row.events;
        if (ev.action != nullptr) {
            rb::Cast<rb::PushButton>(w._ControlByName(name))->OnAction = [&w, ev](rb::PushButton& b) {
                (w.*ev.action)(b);
            };
        }
        if (ev.mouseDown != nullptr) {
            auto* canvas = rb::Cast<rb::Canvas>(w._ControlByName(name));
            canvas->OnMouseDown = [&w, ev](rb::Canvas& c, int x, int y) { return (w.*ev.mouseDown)(c, x, y); };
            canvas->OnMouseUp = [&w, ev](rb::Canvas& c, int x, int y) { (w.*ev.mouseUp)(c, x, y); };
        }
    }
}

}  // namespace

void MainWindow::Layout() {
    SetMenuBar(MenuBar1::Instance());
    _SetProperties(kWindow);
}

void MainWindow::CreateControls() {
    _CreateControls0();
    _CreateControls1();
}

void MainWindow::_CreateControls0() { Create(*this, std::span(kControls).first(kFirstOfSecondHalf)); }

void MainWindow::_CreateControls1() { Create(*this, std::span(kControls).subspan(kFirstOfSecondHalf)); }

void MainWindow::AddMenuHandlers() {
    _AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}
