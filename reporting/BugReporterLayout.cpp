// The report window's layout data: its own properties and its 27 controls in creation order.
// Three have no place on screen (the two timers and the socket); the others are rows of the
// table, and a row's setup puts its control on a page of the tab panel.
#include <span>

#include "platform/ui/Layout.h"
#include "reporting/BugReporter.h"

// What the layout table takes from the window class.
struct BugReporterLayout {
    // kComputer is private, so the table reaches it through this friend; an empty language asks
    // for the user's, and this function stands in StaticText5's Text column instead of a literal.
    static QString ComputerCaption() { return BugReporter::kComputer(QString()); }
};

namespace {

using rb::Make;
using enum rb::Flags;
namespace on = rb::on;

// 600 × 500 and hidden at start, since each entry point fills the form before ShowModal; it may be
// resized from 64 × 64 up to 32000 × 32000 and opens centred on the main screen.
const rb::WindowProperties kWindow{.title = QStringLiteral("BugReporter"),
                                   .width = 600,
                                   .height = 500,
                                   .minWidth = 64,
                                   .minHeight = 64,
                                   .maxWidth = 32000,
                                   .maxHeight = 32000,
                                   .visible = false,
                                   .resizeable = true,
                                   .closeButton = true,
                                   .minimizeButton = true,
                                   .maximizeButton = true,
                                   .menuBarVisible = true,
                                   .placement = rb::Placement::MainScreenCentre};

// The Status label alone uses this style: the small system font with centred text.
const rb::TextStyle kSmallCentred{.font = "SmallSystem", .align = rb::Label::AlignCenter};

// The tab panel's pages.
enum Page { kDescription = 0, kYourDetails = 1, kApplicationDetails = 2 };

// Pages are appended in the order of Page, so tab index 0 is Description, 1 Your details and 2
// Application details; reordering these calls would put controls on the wrong page.
void Pages(rb::TabPanel& tab) {
    tab.Append(QStringLiteral("Description"));
    tab.Append(QStringLiteral("Your details"));
    tab.Append(QStringLiteral("Application details"));
}

// Finds the panel by its name "Tab" through the control's window, so Tab must exist before a row's
// setup runs; Tab heads kRest for that reason.
template <int P>
void OnPage(rb::RectControl& control) {
    rb::Deref(control.Window())
        .ControlAs<rb::TabPanel>(QStringLiteral("Tab"))
        ->_AddToPanel(&control, P);
}

// Shared by the two text areas on the Description page; iDescription is also locked on all sides
// so it grows with the window, while iSteps stays anchored to the bottom.
constexpr rb::Flags kAreaFlags = Multiline | SpellCheck;

// clang-format off
// Before the timers and the socket.
const rb::ControlRow kFirst[] = {
//   Name              Class                 Left   Top Width Height Text                   Style          Flags
    {"Status",         Make<rb::Label>,       606, 1235, 460,  20, "",                      kSmallCentred},
    {"SendButton",     Make<rb::PushButton>,  485,  460,  95,  20, "Send",                  {},            LockRight | LockBottom, nullptr,
     {on::Action<&BugReporter::SendButton_Action>}},
    {"CancelButton",   Make<rb::PushButton>,  378,  460,  95,  20, "Cancel",                {},            LockRight | LockBottom | Cancel, nullptr,
     {on::Action<&BugReporter::CancelButton_Action>}},
};

// After them.
const rb::ControlRow kRest[] = {
    {"Tab",            Make<rb::TabPanel>,     20,   14, 560, 434, "",                      {},            LockAll, nullptr,
     {on::Change<&BugReporter::Tab_Change>}, rb::Setup<&Pages>},
    // Page "Description"
    {"iDescription",   Make<rb::TextArea>,     40,  134, 520, 136, "",                      {},            LockAll | kAreaFlags, nullptr,
     {on::Open<&BugReporter::iDescription_Open>, on::TextChange<&BugReporter::iDescription_TextChange>}, OnPage<kDescription>},
    {"StaticText4",    Make<rb::Label>,        40,  102, 520,  20, "Description:",          {},            LockLeft | LockTop | LockRight, nullptr, {}, OnPage<kDescription>},
    {"StepLabel",      Make<rb::Label>,        40,  282, 520,  20, "Steps to reproduce:",   {},            LockLeft | LockRight | LockBottom, nullptr, {}, OnPage<kDescription>},
    {"iSteps",         Make<rb::TextArea>,     40,  314, 520, 117, "",                      {},            LockLeft | LockRight | LockBottom | kAreaFlags, nullptr,
     {on::Open<&BugReporter::iSteps_Open>, on::TextChange<&BugReporter::iSteps_TextChange>}, OnPage<kDescription>},
    {"Reason",         Make<rb::Label>,        40,   55, 520,  35, "Reason...",             {},            LockLeft | LockTop | LockRight | Multiline, nullptr, {}, OnPage<kDescription>},
    // Page "Your details"
    {"iName",          Make<rb::TextField>,   187,   55, 373,  22, "",                      {},            LockLeft | LockTop | LockRight, nullptr,
     {on::Open<&BugReporter::iName_Open>}, OnPage<kYourDetails>},
    {"LabelName",      Make<rb::Label>,        40,   57, 135,  20, "Your name:",            {},            LockLeft | LockTop, nullptr, {}, OnPage<kYourDetails>},
    {"iCompany",       Make<rb::TextField>,   187,   89, 373,  22, "",                      {},            LockLeft | LockTop | LockRight, nullptr,
     {on::Open<&BugReporter::iCompany_Open>}, OnPage<kYourDetails>},
    {"StaticText2",    Make<rb::Label>,        40,   90, 135,  20, "Your Company:",         {},            LockLeft | LockTop, nullptr, {}, OnPage<kYourDetails>},
    {"iEmail",         Make<rb::TextField>,   187,  122, 373,  22, "",                      {},            LockLeft | LockTop | LockRight, nullptr,
     {on::Open<&BugReporter::iEmail_Open>}, OnPage<kYourDetails>},
    {"StaticText3",    Make<rb::Label>,        40,  123, 135,  20, "Your email address:",   {},            LockLeft | LockTop, nullptr, {}, OnPage<kYourDetails>},
    {"iComputer",      Make<rb::TextField>,   187,  155, 373,  22, "",                      {},            LockLeft | LockTop | LockRight, nullptr,
     {on::Open<&BugReporter::iComputer_Open>}, OnPage<kYourDetails>},
    {"StaticText5",    Make<rb::Label>,        40,  156, 135,  20, BugReporterLayout::ComputerCaption,       {},            LockLeft | LockTop, nullptr, {}, OnPage<kYourDetails>},
    {"iProduct",       Make<rb::TextField>,   187,  188, 373,  22, "",                      {},            LockLeft | LockTop | LockRight, nullptr,
     {on::Open<&BugReporter::iProduct_Open>}, OnPage<kYourDetails>},
    {"StaticText6",    Make<rb::Label>,        40,  189, 135,  20, "Product:",              {},            LockLeft | LockTop, nullptr, {}, OnPage<kYourDetails>},
    {"iClassification",Make<rb::PopupMenu>,   187,  221, 373,  20, "",                      {},            LockLeft | LockTop | LockRight, nullptr, {}, OnPage<kYourDetails>},
    {"StaticText7",    Make<rb::Label>,        40,  222, 135,  20, "Classification:",       {},            LockLeft | LockTop, nullptr, {}, OnPage<kYourDetails>},
    {"StaticText8",    Make<rb::Label>,        40,  255, 135,  20, "Comments:",             {},            LockLeft | LockTop, nullptr, {}, OnPage<kYourDetails>},
    {"iComment",       Make<rb::TextField>,   187,  254, 373, 177, "",                      {},            LockAll, nullptr,
     {on::Open<&BugReporter::iComment_Open>}, OnPage<kYourDetails>},
    // Page "Application details"
    {"iDetails",       Make<rb::TextArea>,     40,   55, 520, 376, "",                      {},            LockAll | Multiline | ReadOnly, nullptr, {}, OnPage<kApplicationDetails>},
};
// clang-format on

}  // namespace

// Sets only the window's own properties; the controls come from CreateControls.
void BugReporter::Layout() {
    _SetProperties(kWindow);
}

void BugReporter::CreateControls() {
    // All control creation goes through the virtual _CreateControls0.
    _CreateControls0();
}

void BugReporter::_CreateControls0() {
    // The three kFirst rows come first, then the two timers and the socket, then the 21 rows of
    // kRest, giving 27 in creation order.
    AddControls(kFirst);

    // Each lambda captures this; the objects are held in unique_ptr members of this window, so
    // they are destroyed with the window they call back into.
    timer1_ = std::make_unique<rb::Timer>(*this);
    timer1_->SetPeriod(500);
    // Set to fire every 500 ms in its multiple mode from creation.
    timer1_->SetMode(rb::Timer::ModeMultiple);
    timer1_->OnAction = [this](rb::Timer& t) { Timer1_Action(t); };

    sock_ = std::make_unique<rb::HTTPSocket>(*this);
    // The socket's connect, error and page events are forwarded to the matching handlers, with
    // every argument passed on unchanged.
    sock_->OnConnected = [this](rb::HTTPSocket& s) { sock_Connected(s); };
    sock_->OnError = [this](rb::HTTPSocket& s, int code) { sock_Error(s, code); };
    sock_->OnPageReceived = [this](rb::HTTPSocket& s, const QString& url, int status,
                                   const rb::InternetHeaders& headers, const QByteArray& body) {
        sock_PageReceived(s, url, status, headers, body);
    };

    autoSendTimer_ = std::make_unique<rb::Timer>(*this);
    autoSendTimer_->SetPeriod(1000);
    // It starts in ModeOff, with a period of 1000 ms for when its mode is changed.
    autoSendTimer_->SetMode(rb::Timer::ModeOff);
    autoSendTimer_->OnAction = [this](rb::Timer& t) { AutoSendTimer_Action(t); };

    AddControls(kRest);
}
