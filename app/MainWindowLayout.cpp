// The main window's layout data: the window's own properties and its 55 controls, one row
// each, in creation order.
#include "app/MainWindow.h"
#include "app/MenuBar1.h"
#include "platform/ui/Layout.h"
#include "shell/Pictures.h"

namespace {

using rb::Make;
namespace on = rb::on;

// Dark grey (76, 76, 76 per channel) for the table's body text: the component names, the required
// values and the "?" of the i-prefixed labels.
const rb::TextStyle kGrey{.color = QColor(0x4C, 0x4C, 0x4C)};
// White bold for the four column headings Komponente, Benötigt, Vorhanden and Kompatibel. They lie
// on Canvas2's grey bar (x 31 to 613, y 118 to 137) and come after it in the array.
const rb::TextStyle kWhiteBold{.bold = true, .color = QColor(0xFF, 0xFF, 0xFF)};

// The rows are laid out for this size. Canvas1 spans the full 640 width. The right edges of
// Canvas2, of the help icons (600 + 13) and of PushButton2 (426 + 187) all meet at 613. The
// buttons end at 437 + 20 = 457, which leaves 20 pixels below them.
const rb::WindowProperties kWindow{.title = QStringLiteral("Kelvaro"), .width = 640, .height = 477};

// clang-format off
const rb::ControlRow kControls[] = {
//   Name             Class                 Left  Top Width Height Text                    Style       Flags  Design picture, events
    {"Canvas3",       Make<SchriftKVCanvas>, 168,  83, 304,  16, "",                      {}},
    {"StaticText1",   Make<rb::Label>,        42, 181, 150,  20, "CPU",                   kGrey},
    {"Canvas1",       Make<BrisantheCanvas>,   0,   0, 640,  58, "",                      {},         {},    mavericks_header_grafik_1280x116_v1},
    {"PushButton1",   Make<rb::PushButton>,   42, 437, 187,  20, "PPC-Programme suchen",  {},         {},    nullptr,
     {on::Action<&MainWindow::PushButton1_Action>}},
    {"oCPU",          Make<AmpelCanvas>,     424, 182, 133,  18, "",                      {},         {},    Anzeigebalken_rot},
    {"oRAM",          Make<AmpelCanvas>,     424, 214, 133,  18, "",                      {},         {},    Anzeigebalken_rot},
    {"oHD",           Make<AmpelCanvas>,     424, 246, 133,  18, "",                      {},         {},    Anzeigebalken_rot},
    {"oVRAM",         Make<AmpelCanvas>,     424, 278, 133,  18, "",                      {},         {},    Anzeigebalken_rot},
    {"oCL",           Make<AmpelCanvas>,     424, 310, 133,  18, "",                      {},         {},    Anzeigebalken_rot},
    {"o64",           Make<AmpelCanvas>,     424, 342, 133,  18, "",                      {},         {},    Anzeigebalken_rot},
    {"Canvas2",       Make<rb::Canvas>,       31, 118, 582,  19, "",                      {},         {},    Grauer_Balken},
    {"StaticText2",   Make<rb::Label>,        42, 117, 150,  20, "Komponente",            kWhiteBold},
    {"StaticText22",  Make<rb::Label>,        42, 213, 150,  20, "RAM (Arbeitsspeicher)", kGrey},
    {"StaticText24",  Make<rb::Label>,        42, 245, 150,  20, "Festplatte",            kGrey},
    {"StaticText25",  Make<rb::Label>,        42, 277, 150,  20, "Video-RAM",             kGrey},
    {"StaticText26",  Make<rb::Label>,        42, 309, 150,  20, "OpenCL GPU",            kGrey},
    {"StaticText27",  Make<rb::Label>,        42, 341, 150,  20, "64-Bit-Modus",          kGrey},
    {"StaticText28",  Make<rb::Label>,       204, 118, 100,  20, "Benötigt",              kWhiteBold},
    {"StaticText29",  Make<rb::Label>,       204, 181, 100,  20, "Intel",                 kGrey},
    {"StaticText30",  Make<rb::Label>,       204, 213, 100,  20, "2,0 GB",                kGrey},
    {"StaticText31",  Make<rb::Label>,       204, 245, 100,  20, "10 GB",                 kGrey},
    {"StaticText32",  Make<rb::Label>,       204, 277, 100,  20, "64 MB",                 kGrey},
    {"StaticText33",  Make<rb::Label>,       204, 309, 100,  20, "Empfohlen",             kGrey},
    {"StaticText34",  Make<rb::Label>,       204, 341, 100,  20, "Benötigt",              kGrey},
    {"StaticText35",  Make<rb::Label>,       316, 118, 100,  20, "Vorhanden",             kWhiteBold},
    {"iCPU",          Make<rb::Label>,       316, 181, 100,  20, "?",                     kGrey},
    {"iRAM",          Make<rb::Label>,       316, 213, 100,  20, "?",                     kGrey},
    {"iHD",           Make<rb::Label>,       316, 245, 100,  20, "?",                     kGrey},
    {"iVRAM",         Make<rb::Label>,       316, 277, 100,  20, "?",                     kGrey},
    {"iOpenCL",       Make<rb::Label>,       316, 309, 100,  20, "?",                     kGrey},
    {"i64bit",        Make<rb::Label>,       316, 341, 100,  20, "?",                     kGrey},
    {"StaticText36",  Make<rb::Label>,       424, 117, 100,  20, "Kompatibel",            kWhiteBold},
    {"hCPU",          Make<rb::Canvas>,      600, 184,  13,  13, "",                      {},         {},    button_fragezeichen,
     {on::MouseDown<&MainWindow::hCPU_MouseDown>, on::MouseUp<&MainWindow::hCPU_MouseUp>}},
    {"hRAM",          Make<rb::Canvas>,      600, 216,  13,  13, "",                      {},         {},    button_fragezeichen,
     {on::MouseDown<&MainWindow::hRAM_MouseDown>, on::MouseUp<&MainWindow::hRAM_MouseUp>}},
    {"hHD",           Make<rb::Canvas>,      600, 248,  13,  13, "",                      {},         {},    button_fragezeichen,
     {on::MouseDown<&MainWindow::hHD_MouseDown>, on::MouseUp<&MainWindow::hHD_MouseUp>}},
    {"hVRAM",         Make<rb::Canvas>,      600, 280,  13,  13, "",                      {},         {},    button_fragezeichen,
     {on::MouseDown<&MainWindow::hVRAM_MouseDown>, on::MouseUp<&MainWindow::hVRAM_MouseUp>}},
    {"hOpenCL",       Make<rb::Canvas>,      600, 312,  13,  13, "",                      {},         {},    button_fragezeichen,
     {on::MouseDown<&MainWindow::hOpenCL_MouseDown>, on::MouseUp<&MainWindow::hOpenCL_MouseUp>}},
    {"h64",           Make<rb::Canvas>,      600, 344,  13,  13, "",                      {},         {},    button_fragezeichen,
     {on::MouseDown<&MainWindow::h64_MouseDown>, on::MouseUp<&MainWindow::h64_MouseUp>}},
    {"oOS",           Make<AmpelCanvas>,     424, 374, 133,  18, "",                      {},         {},    Anzeigebalken_rot},
    {"StaticText37",  Make<rb::Label>,        42, 373, 150,  20, "OS X Version",          kGrey},
    {"StaticText38",  Make<rb::Label>,       204, 373, 100,  20, "10.6.6",                kGrey},
    {"iOS",           Make<rb::Label>,       316, 373, 100,  20, "?",                     kGrey},
    {"hOS",           Make<rb::Canvas>,      600, 376,  13,  13, "",                      {},         {},    button_fragezeichen,
     {on::MouseDown<&MainWindow::hOS_MouseDown>, on::MouseUp<&MainWindow::hOS_MouseUp>}},
    {"oAppStore",     Make<AmpelCanvas>,     424, 406, 133,  18, "",                      {},         {},    Anzeigebalken_rot},
    {"StaticText39",  Make<rb::Label>,        42, 405, 150,  20, "App Store",             kGrey},
    {"StaticText40",  Make<rb::Label>,       204, 405, 100,  20, "Benötigt",              kGrey},
    {"iAppStore",     Make<rb::Label>,       316, 405, 100,  20, "?",                     kGrey},
    {"hAppStore",     Make<rb::Canvas>,      600, 408,  13,  13, "",                      {},         {},    button_fragezeichen,
     {on::MouseDown<&MainWindow::hAppStore_MouseDown>, on::MouseUp<&MainWindow::hAppStore_MouseUp>}},
    {"StaticText11",  Make<rb::Label>,        42, 149, 150,  20, "Mac Modell",            kGrey},
    {"oModell",       Make<AmpelCanvas>,     424, 150, 133,  18, "",                      {},         {},    Anzeigebalken_rot},
    {"StaticText291", Make<rb::Label>,       204, 149, 100,  20, "Neueres",               kGrey},
    {"iModell",       Make<rb::Label>,       316, 149, 100,  20, "?",                     kGrey},
    {"hModell",       Make<rb::Canvas>,      600, 152,  13,  13, "",                      {},         {},    button_fragezeichen,
     {on::MouseDown<&MainWindow::hModell_MouseDown>, on::MouseUp<&MainWindow::hModell_MouseUp>}},
    {"PushButton2",   Make<rb::PushButton>,  426, 437, 187,  20, "Fehler melden",         {},         {},    nullptr,
     {on::Action<&MainWindow::PushButton2_Action>}},
    {"PushButton3",   Make<rb::PushButton>,  241, 437, 173,  20, "Extensions suchen",     {},         {},    nullptr,
     {on::Action<&MainWindow::PushButton3_Action>}},
};
// clang-format on

}  // namespace

// MenuBar1::Instance reads the menu bar from the registered application object, so an App must
// already be registered when this runs. main does this before it starts the framework's
// initialization. The bar is attached first, then kWindow's title and size are applied.
void MainWindow::Layout() {
    SetMenuBar(MenuBar1::Instance());
    _SetProperties(kWindow);
}

// Creates the rows of kControls in array order. Nine table rows repeat every 32 pixels, from Mac
// Modell at top 149 to App Store at 405. Each has a label at x 42, the required value at 204 and
// the found value (starting as "?") at 316. Each also has an AmpelCanvas bar at 424, one pixel
// lower and 18 high, and a 13 by 13 help icon at 600, three pixels lower. That roughly centres the
// icon on the 20-pixel labels: (20 - 13) / 2 = 3.5.
void MainWindow::CreateControls() {
    // Twelve rows bind events: the three push buttons an Action handler each, and the nine help
    // icons a MouseDown and a MouseUp handler each. Every handler named there must exist as a
    // MainWindow member for this to compile.
    AddControls(kControls);
}

// The name must equal the MenuItem name "FileClose" given in MenuBar1::Untitled0; the About and
// update items are bound on the App in main instead.
void MainWindow::AddMenuHandlers() {
    _AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}
