// The explanation window's layout data: its own properties and its 24 controls, one row
// each, in creation order. The last six pages lie beyond the right edge; their labels'
// Open handlers move them in.
#include "platform/ui/Layout.h"
#include "shell/InfoTexts.h"
#include "shell/InfoWindow.h"
#include "shell/Pictures.h"

namespace {

using rb::Make;
using enum rb::Flags;
namespace on = rb::on;

// Title style for every "u" row on the pages. The grey QColor(76, 76, 76) is 0x4C4C4C, the same
// grey the main-window test expects of its regular labels.
const rb::TextStyle kTitle{
    .font = "Lucida Grande Bold", .size = 13, .bold = true, .color = QColor(76, 76, 76)};
// Body style for every "i" row, each of which is also Multiline. It names the same font, size and
// grey as kTitle and only leaves .bold unset.
const rb::TextStyle kText{.font = "Lucida Grande Bold", .size = 13, .color = QColor(76, 76, 76)};

// The width of 640 matches Canvas1's width, so the header spans the whole window. The CPU page
// ends inside the height of 311: iCPU's bottom is 128 + 172 = 300. The rows of the other on-screen
// pages start at top 300 or lower, at or below the CPU text's bottom edge. Because visible is
// false, the window is made hidden.
const rb::WindowProperties kWindow{
    .title = QStringLiteral("Mavericks Info"), .width = 640, .height = 311, .visible = false};

// clang-format off
const rb::ControlRow kControls[] = {
//   Name        Class                     Left   Top Width Height Text                     Style   Flags, design, events
    {"Canvas1",   Make<BrisantheCanvas>,      0,    0,  640,   58, "", {}, {}, mavericks_header_grafik_1280x116_v1},
    {"Canvas2",   Make<rb::Canvas>,          20,  100,   13,   13, "", {}, {}, button_fragezeichen},
    {"uCPU",      Make<rb::Label>,           45,   96,  200,   20, "CPU",                   kTitle, Hidden},
    {"iCPU",      Make<rb::Label>,           20,  128,  600,  172, infotexts::CPU,          kText,  Hidden | Multiline},
    {"uRAM",      Make<rb::Label>,           45,  300,  200,   20, "RAM (Arbeitsspeicher)", kTitle, Hidden},
    {"iRAM",      Make<rb::Label>,           20,  332,  600,  140, infotexts::RAM,          kText,  Hidden | Multiline},
    {"uHD",       Make<rb::Label>,           45,  484,  200,   20, "Festplatte",            kTitle, Hidden},
    {"iHD",       Make<rb::Label>,           20,  516,  600,  153, infotexts::HD,           kText,  Hidden | Multiline},
    {"uVRAM",     Make<rb::Label>,           45,  681,  200,   20, "Video-RAM",             kTitle, Hidden},
    {"iVRAM",     Make<rb::Label>,           20,  713,  600,  143, infotexts::VRAM,         kText,  Hidden | Multiline},
    {"iOpenCL",   Make<rb::Label>,           20,  881,  600,  112, infotexts::OpenCL,       kText,  Hidden | Multiline},
    {"uOpenCL",   Make<rb::Label>,           45,  849,  200,   20, "OpenCL GPU",            kTitle, Hidden},
    {"i64",       Make<rb::Label>,          652,  332,  600,  121, infotexts::Bit64,        kText,  Hidden | Multiline, nullptr,
     {on::Open<&InfoWindow::i64_Open>}},
    {"u64",       Make<rb::Label>,          677,  300,  200,   20, "64-Bit-Modus",          kTitle, Hidden, nullptr,
     {on::Open<&InfoWindow::u64_Open>}},
    {"uRosetta",  Make<rb::Label>,          677,  484,  200,   20, "PPC-Programme suchen",  kTitle, Hidden, nullptr,
     {on::Open<&InfoWindow::uRosetta_Open>}},
    {"iRosetta",  Make<rb::Label>,          652,  516,  600,  113, infotexts::Rosetta,      kText,  Hidden | Multiline, nullptr,
     {on::Open<&InfoWindow::iRosetta_Open>}},
    {"iAppStore", Make<rb::Label>,          652,  713,  600,  113, infotexts::AppStore,     kText,  Hidden | Multiline, nullptr,
     {on::Open<&InfoWindow::iAppStore_Open>}},
    {"uAppStore", Make<rb::Label>,          677,  681,  200,   20, "App Store",             kTitle, Hidden, nullptr,
     {on::Open<&InfoWindow::uAppStore_Open>}},
    {"uOS",       Make<rb::Label>,          685,  865,  200,   20, "OS X Version",          kTitle, Hidden, nullptr,
     {on::Open<&InfoWindow::uOS_Open>}},
    {"iOS",       Make<rb::Label>,          660,  897,  600,  113, infotexts::OS,           kText,  Hidden | Multiline, nullptr,
     {on::Open<&InfoWindow::iOS_Open>}},
    {"iModell",   Make<rb::Label>,          652,  128,  600,  121, infotexts::Modell,       kText,  Hidden | Multiline, nullptr,
     {on::Open<&InfoWindow::iModell_Open>}},
    {"uModell",   Make<rb::Label>,          677,   96,  200,   20, "Mac Modell",            kTitle, Hidden, nullptr,
     {on::Open<&InfoWindow::uModell_Open>}},
    {"iKEXT",     Make<rb::Label>,          660, 1037,  600,  121, infotexts::KEXT,         kText,  Hidden | Multiline, nullptr,
     {on::Open<&InfoWindow::iKEXT_Open>}},
    {"uKEXT",     Make<rb::Label>,          685, 1005,  200,   20, "Extensions suchen",     kTitle, Hidden, nullptr,
     {on::Open<&InfoWindow::uKEXT_Open>}},
};
// clang-format on

}  // namespace

// Called before CreateControls, so the window's size and title are set before any control is
// placed in it.
void InfoWindow::Layout() {
    // Applies kWindow as it stands; nothing here depends on screen size or scale factor.
    _SetProperties(kWindow);
}

// Creates the controls in kControls order, so the creation order follows the table. The pairs do
// not all come title first: iOpenCL comes before uOpenCL and i64 before u64. The off-screen pages
// repeat the on-screen columns shifted right. Left 652 and 677 are 20 and 45 plus 632, while the
// OS and KEXT rows use 660 and 685, which is plus 640.
void InfoWindow::CreateControls() {
    // Each "?" icon at top 100, 13 high, has its centre near 106. Each title at top 96, 20 high,
    // also has its centre at 106. So icon and title line up, with the title starting at 45, just
    // right of the icon's edge at 33.
    AddControls(kControls);
}

// Registered under the menu item name "FileClose", so Cmd+W, which reaches Qt as Ctrl+W, runs this
// window's close action while it handles menu commands.
void InfoWindow::AddMenuHandlers() {
    // The lambda returns _FileClose_Action's bool unchanged as the handler's result.
    _AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}
