// The extension scan window's layout data: its own properties and its ten controls in
// creation order (the timer has no form and stands between the others).
#include "platform/ui/Layout.h"
#include "platform/ui/Listbox.h"
#include "scans/ScanLayout.h"
#include "scans/SystemExtensionsWindow.h"

namespace {

using enum rb::Flags;
using rb::Make;
namespace on = rb::on;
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
    scans::kLetteringRow,
    {"List",         Make<rb::Listbox>,       20, 119,  600,  355, "",                                                           {},   LockAll, nullptr,
     {on::Change<&SystemExtensionsWindow::List_Change>}, rb::Setup<&FiveColumns>},
    {"InfoLabel",    Make<rb::Label>,         40, 139,  514,   44,
     "Auf Ihrem Mac wurden keine 32-Bit-Erweiterungen gefunden, Treiberprobleme\rsind unter Mavericks nicht zu erwarten.",
     kBlack, Hidden | Multiline | LockLeft | LockTop, nullptr, {}, rb::Setup<&OverTheRows>},
    {"StaticText1",  Make<rb::Label>,         20, 518,  600,   20, "Diese Systemerweiterungen werden nicht unter OS X 10.9 laufen.",
     k14,  LockLeft | LockRight | LockBottom},
    scans::RevealButtonRow<&SystemExtensionsWindow::RevealButton_Action>(),
};
const rb::ControlRow kAfterTimer[] = {
    scans::kBarRow,
    scans::kHeaderRow,
    scans::kLastLineRow,
    scans::QuestionMarkRow<&SystemExtensionsWindow::hKEXT_MouseDown, &SystemExtensionsWindow::hKEXT_MouseUp>("hKEXT"),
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
