// The application scan window's layout data: its own properties and its eleven controls in
// creation order (the query and the timer have no form and stand between the others).
#include "platform/ui/Layout.h"
#include "platform/ui/Listbox.h"
#include "scans/Programme.h"
#include "scans/ScanLayout.h"

namespace {

using enum rb::Flags;
using rb::Make;
namespace on = rb::on;
using scans::k14;
using scans::kBlack;
using scans::OverTheRows;

const rb::WindowProperties kWindow{.title = QStringLiteral("Installierte Power-PC-Programme."),
                                   .width = 640,
                                   .height = 575,
                                   .minWidth = 640,
                                   .minHeight = 400,
                                   .resizeable = true};

const rb::ListboxProps kList{.columnCount = 3,
                             .headings = {" ", "Name", "im Ordner"},
                             .columnWidths = "20,30%",
                             .hasHeading = true,
                             .selectionType = 1,
                             .columnsResizable = true};

void ThreeColumns(rb::Listbox& list) {
    list.SetProps(kList);
}

// clang-format off
const rb::ControlRow kBeforeQuery[] = {
//   Name          Class                  Left  Top Width Height Text                                  Style Flags
    scans::kLetteringRow,
    {"List",       Make<rb::Listbox>,       20, 119,  600,  355, "",                                   {},   LockAll, nullptr,
     {on::Change<&Programme::List_Change>}, rb::Setup<&ThreeColumns>},
    {"InfoLabel",  Make<rb::Label>,         40, 139,  514,   44,
     "Auf Ihrem Mac wurden keine alten PPC-Programme gefunden, all Ihre\rSoftware sollte unter Mavericks funktionieren",
     kBlack, Hidden | Multiline | LockLeft | LockTop, nullptr, {}, rb::Setup<&OverTheRows>},
};
const rb::ControlRow kBeforeTimer[] = {
    {"StaticText1", Make<rb::Label>,        20, 518,  600,   20, "Diese Programme werden nicht unter OS X 10.9 laufen.",
     k14,  LockLeft | LockRight | LockBottom},
    scans::RevealButtonRow<&Programme::RevealButton_Action>(),
};
const rb::ControlRow kAfterTimer[] = {
    scans::kBarRow,
    scans::kHeaderRow,
    scans::kLastLineRow,
    scans::QuestionMarkRow<&Programme::hRAM_MouseDown, &Programme::hRAM_MouseUp>("hRAM"),
};
// clang-format on

}  // namespace

void Programme::Layout() {
    _SetProperties(kWindow);
}

void Programme::CreateControls() {
    _CreateControls0();
}

void Programme::_CreateControls0() {
    AddControls(kBeforeQuery);
    query_ = std::make_unique<rb::SpotlightQuery>();
    query_->OnChanged = [this](rb::SpotlightQuery& query, const auto& added, const auto& changed,
                               const auto& removed) {
        SpotlightQuery1_Changed(query, added, changed, removed);
    };
    AddControls(kBeforeTimer);
    timer_ = new rb::Timer(*this);
    timer_->SetPeriod(10);
    timer_->OnAction = [this](rb::Timer& timer) { Timer1_Action(timer); };
    AddControls(kAfterTimer);
}
