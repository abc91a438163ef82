// The extension scan window's layout data: its own properties and its ten controls in
// creation order (the timer has no form and stands between the others).
#include "platform/ui/Layout.h"
#include "platform/ui/Listbox.h"
#include "scans/ScanLayout.h"
#include "scans/SystemExtensionsWindow.h"
#include "shell/Pictures.h"

namespace {

using enum rb::Flags;
using rb::Make;
namespace on = rb::on;
using scans::InsideTheLastLine;
using scans::k14;
using scans::kBlack;
using scans::OverTheRows;

const rb::WindowProperties kWindow{.title = QStringLiteral("Systemerweiterungen"),
                                   .width = 640,
                                   .height = 575,
                                   .minWidth = 640,
                                   .minHeight = 400,
                                   .resizeable = true,
                                   // its Open event walks the extension folders
                                   .showBeforeOpen = true};

const rb::ListboxProps kList{.columnCount = 5,
                             .headings = {" ", "Name", "Plattformen", "Pfad", "ID"},
                             .columnWidths = "20,30%,20%",
                             .hasHeading = true,
                             .selectionType = 1,
                             .columnsResizable = true};

void FiveColumns(rb::Listbox& list) {
    list.SetProps(kList);
}

// clang-format off
const rb::ControlRow kBeforeTimer[] = {
//   Name            Class                  Left  Top Width Height Text                                                          Style Flags
    {"Canvas2",      Make<SchriftKVCanvas>,  166,  84,  308,   16, ""},
    {"List",         Make<rb::Listbox>,       20, 119,  600,  355, "",                                                           {},   LockAll, nullptr,
     {on::Change<&SystemExtensionsWindow::List_Change>}, rb::Setup<&FiveColumns>},
    {"InfoLabel",    Make<rb::Label>,         40, 139,  514,   44,
     "Auf Ihrem Mac wurden keine 32-Bit-Erweiterungen gefunden, Treiberprobleme\rsind unter Mavericks nicht zu erwarten.",
     kBlack, Hidden | Multiline | LockLeft | LockTop, nullptr, {}, rb::Setup<&OverTheRows>},
    {"StaticText1",  Make<rb::Label>,         20, 518,  600,   20, "Diese Systemerweiterungen werden nicht unter OS X 10.9 laufen.",
     k14,  LockLeft | LockRight | LockBottom},
    {"RevealButton", Make<rb::PushButton>,   488, 486,  132,   20, "Im Finder zeigen",                                           {},   Disabled | LockRight | LockBottom, nullptr,
     {on::Action<&SystemExtensionsWindow::RevealButton_Action>}},
};
const rb::ControlRow kAfterTimer[] = {
    {"bar",          Make<rb::ProgressBar>,   20, 486,  200,   20, "",                                                           {},   LockLeft | LockBottom},
    {"Canvas1",      Make<BrisantheCanvas>,    0,   0,  640,   58, "",                                                           {},   None, mavericks_header_grafik_1280x116_v1},
    {"StaticText2",  Make<rb::Label>,         20, 544,  600,   20, "Sie müssten eventuell Ersatz suchen.",
     k14,  LockLeft | LockRight | LockBottom},
    {"hKEXT",        Make<rb::Canvas>,       518, 547,   13,   13, "",                                                           {},   LockRight | LockBottom, button_fragezeichen,
     {on::MouseDown<&SystemExtensionsWindow::hKEXT_MouseDown>, on::MouseUp<&SystemExtensionsWindow::hKEXT_MouseUp>},
     rb::Setup<&InsideTheLastLine>},
};
// clang-format on

}  // namespace

void SystemExtensionsWindow::Layout() {
    _SetProperties(kWindow);
}

void SystemExtensionsWindow::CreateControls() {
    _CreateControls0();
}

void SystemExtensionsWindow::_CreateControls0() {
    AddControls(kBeforeTimer);
    timer_ = new rb::Timer(*this);
    timer_->SetPeriod(10);
    timer_->SetMode(rb::Timer::ModeOff);
    timer_->OnAction = [this](rb::Timer& timer) { Timer1_Action(timer); };
    AddControls(kAfterTimer);
}
