// The report window as built: its properties, controls and pages, the pre-filled form, the
// classification lists, the feature-request form and Cancel.
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include "platform/ui/SpellCheck.h"
#include "reporting/ReportFixture.h"

namespace {

using A = BugReporterAccess;

// Checks the window right after construction and one Show: hidden and titled before showing, a
// 600x500 content area after, then each control's name, rectangle and page against one table
// walked in index order, so adding, removing or reordering a control means changing the table too.
TEST_F(ReportTest, TheWindowIsHiddenResizableAndHasItsControlsInCreationOrderOnTheirPages) {
    BugReporter* w = NewWindow();
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(w->Title(), QStringLiteral("BugReporter"));
    w->Show();
    // Measured after Show, so the expected 600x500 is the laid-out client size.
    EXPECT_EQ(w->Content()->size(), QSize(600, 500));

    // Name, page (-1: the window itself), position.
    struct Placed {
        const char* name;
        // Compared against PanelIndex() only when the control has a Panel(); a control with no
        // panel must carry -1 here.
        int page;
        QRect rect;
    };
    // Entry i is matched against Control(i), so the table follows the window's creation order, not
    // page or position; Status at 606,1235 lies beyond the 600x500 content, which the next test
    // relies on.
    const Placed expected[] = {
        {"Status", -1, {606, 1235, 460, 20}},     {"SendButton", -1, {485, 460, 95, 20}},
        {"CancelButton", -1, {378, 460, 95, 20}}, {"Tab", -1, {20, 14, 560, 434}},
        {"iDescription", 0, {40, 134, 520, 136}}, {"StaticText4", 0, {40, 102, 520, 20}},
        {"StepLabel", 0, {40, 282, 520, 20}},     {"iSteps", 0, {40, 314, 520, 117}},
        {"Reason", 0, {40, 55, 520, 35}},         {"iName", 1, {187, 55, 373, 22}},
        {"LabelName", 1, {40, 57, 135, 20}},      {"iCompany", 1, {187, 89, 373, 22}},
        {"StaticText2", 1, {40, 90, 135, 20}},    {"iEmail", 1, {187, 122, 373, 22}},
        {"StaticText3", 1, {40, 123, 135, 20}},   {"iComputer", 1, {187, 155, 373, 22}},
        {"StaticText5", 1, {40, 156, 135, 20}},   {"iProduct", 1, {187, 188, 373, 22}},
        {"StaticText6", 1, {40, 189, 135, 20}},   {"iClassification", 1, {187, 221, 373, 20}},
        {"StaticText7", 1, {40, 222, 135, 20}},   {"StaticText8", 1, {40, 255, 135, 20}},
        {"iComment", 1, {187, 254, 373, 177}},    {"iDetails", 2, {40, 55, 520, 376}},
    };
    // ASSERT rather than EXPECT, so the loop below never indexes past the table when the window
    // has more controls than entries.
    ASSERT_EQ(w->ControlCount(), int(std::size(expected)));
    for (int i = 0; i < w->ControlCount(); ++i) {
        rb::RectControl* c = w->Control(i);
        const Placed& e = expected[i];
        EXPECT_EQ(c->Name(), QString::fromLatin1(e.name));
        // The name is streamed after each check so a failure says which table row it came from.
        EXPECT_EQ(QRect(c->Left(), c->Top(), c->Width(), c->Height()), e.rect) << e.name;
        EXPECT_EQ(c->Panel() != nullptr ? c->PanelIndex() : -1, e.page) << e.name;
    }
    // The three without a place on screen.
    EXPECT_EQ(w->Timer1()->Period(), 500);
    // Timer1 repeats every 500 ms; AutoSendTimer fires once, after 60000 ms.
    EXPECT_EQ(w->Timer1()->Mode(), rb::Timer::ModeMultiple);
    EXPECT_EQ(w->AutoSendTimer()->Period(), 60000);
    EXPECT_EQ(w->AutoSendTimer()->Mode(), rb::Timer::ModeSingle);
    EXPECT_NE(w->sock(), nullptr);

    rb::TabPanel* tab = w->Tab();
    ASSERT_EQ(tab->PanelCount(), 3);
    EXPECT_EQ(tab->Caption(0), QStringLiteral("Description"));
    EXPECT_EQ(tab->Caption(1), QStringLiteral("Your details"));
    EXPECT_EQ(tab->Caption(2), QStringLiteral("Application details"));
    // A Value() of 0 means the Description page is selected when the window opens.
    EXPECT_EQ(tab->Value(), 0);

    EXPECT_EQ(Get<rb::Label>(*w, "Reason")->Text(), QStringLiteral("Reason..."));
    EXPECT_EQ(Get<rb::Label>(*w, "StaticText4")->Text(), QStringLiteral("Description:"));
    EXPECT_EQ(Get<rb::Label>(*w, "StepLabel")->Text(), QStringLiteral("Steps to reproduce:"));
    EXPECT_EQ(Get<rb::Label>(*w, "LabelName")->Text(), QStringLiteral("Your name:"));
    EXPECT_EQ(Get<rb::Label>(*w, "StaticText2")->Text(), QStringLiteral("Your Company:"));
    EXPECT_EQ(Get<rb::Label>(*w, "StaticText3")->Text(), QStringLiteral("Your email address:"));
    EXPECT_EQ(Get<rb::Label>(*w, "StaticText5")->Text(), QStringLiteral("Your Computer:"));
    EXPECT_EQ(Get<rb::Label>(*w, "StaticText6")->Text(), QStringLiteral("Product:"));
    EXPECT_EQ(Get<rb::Label>(*w, "StaticText7")->Text(), QStringLiteral("Classification:"));
    EXPECT_EQ(Get<rb::Label>(*w, "StaticText8")->Text(), QStringLiteral("Comments:"));
    EXPECT_EQ(Get<rb::PushButton>(*w, "SendButton")->Caption(), QStringLiteral("Send"));
    EXPECT_EQ(Get<rb::PushButton>(*w, "CancelButton")->Caption(), QStringLiteral("Cancel"));
    // Cancel is a data member, not a method; only CancelButton has it set.
    EXPECT_TRUE(Get<rb::PushButton>(*w, "CancelButton")->Cancel);
    EXPECT_FALSE(Get<rb::PushButton>(*w, "SendButton")->Cancel);
    EXPECT_TRUE(Get<rb::TextArea>(*w, "iDetails")->ReadOnly());
    EXPECT_FALSE(Get<rb::TextArea>(*w, "iDescription")->ReadOnly());
    // Spell checking on the description follows whether a shared checker exists, so this holds on
    // machines with and without one; the read-only details never spell check.
    EXPECT_EQ(Get<rb::TextArea>(*w, "iDescription")->SpellChecking(),
              rb::SpellChecker::Shared() != nullptr);
    EXPECT_FALSE(Get<rb::TextArea>(*w, "iDetails")->SpellChecking());
    // Asked for "de", kComputer still gives the same English text that StaticText5 shows.
    EXPECT_EQ(A::kComputer(QStringLiteral("de")), QStringLiteral("Your Computer:"));
}

TEST_F(ReportTest, StatusLiesOutsideTheWindowUntilItIsEnlargedFarEnough) {
    BugReporter* w = NewWindow();
    w->Show();
    auto* status = Get<rb::Label>(*w, "Status");
    auto* label = static_cast<QLabel*>(status->Widget());
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_TRUE(label->visibleRegion().isEmpty());
    // The frame's extra height is kept: if the top widget is 522 high around 500 of content, this
    // asks for 1322 so the content becomes 1300, enough for the label's bottom at 1235+20=1255;
    // width 1100 covers its right edge at 606+460=1066.
    w->TopWidget()->resize(1100, 1300 + w->TopWidget()->height() - w->Content()->height());
    // Resizing is asynchronous, so visibility is only checked once the content width has reached
    // 1100; the ASSERT stops the test if it never does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Content()->width() == 1100; }));
    EXPECT_FALSE(label->visibleRegion().isEmpty());
    // Its edges are locked to nothing: it stays where laid out.
    EXPECT_EQ(QPoint(status->Left(), status->Top()), QPoint(606, 1235));
}

// Switching pages hides the old page's widgets and shows the new one's, while controls on the
// window itself, such as SendButton, stay visible.
TEST_F(ReportTest, PagesShowTheirOwnControls) {
    BugReporter* w = NewWindow();
    w->Show();
    EXPECT_TRUE(Get<rb::TextArea>(*w, "iDescription")->Widget()->isVisible());
    EXPECT_FALSE(Get<rb::TextField>(*w, "iName")->Widget()->isVisible());
    EXPECT_FALSE(Get<rb::TextArea>(*w, "iDetails")->Widget()->isVisible());
    w->Tab()->SetValue(2);
    EXPECT_TRUE(Get<rb::TextArea>(*w, "iDetails")->Widget()->isVisible());
    EXPECT_FALSE(Get<rb::TextArea>(*w, "iDescription")->Widget()->isVisible());
    EXPECT_TRUE(Get<rb::PushButton>(*w, "SendButton")->Widget()->isVisible());
}

// ---- the pre-filled form ----

struct Presets {
    const char* name;
    const char* company;
    // Whether the preset locks the field; the rows below show the lock applies even when the
    // preset text is empty.
    bool companyReadOnly;
    const char* email;
    bool emailReadOnly;
    const char* card;  // the address book's address; nullptr: none
    // Expected field contents after construction: a non-empty email preset wins, otherwise the
    // address book's address, otherwise empty.
    const char* expectCompany;
    const char* expectEmail;
};

// Adds the value-parameter interface to the fixture so each Presets row runs the body below.
class PrefillTest : public ReportTest, public ::testing::WithParamInterface<Presets> {};

TEST_P(PrefillTest, CompanyAndEmailFollowPresetsAndTheAddressBook) {
    const Presets& p = GetParam();
    // Presets and the fake address book are set before NewWindow, since the fields are checked
    // straight after construction with no other call.
    A::SetPresets(U(p.company), p.companyReadOnly, U(p.email), p.emailReadOnly);
    // A nullptr card means the fake address book has no address at all.
    fakes.systemInfo.email = p.card ? std::optional<QString>(U(p.card)) : std::nullopt;
    BugReporter* w = NewWindow();
    auto* company = Get<rb::TextField>(*w, "iCompany");
    auto* email = Get<rb::TextField>(*w, "iEmail");
    EXPECT_EQ(company->Text(), U(p.expectCompany));
    EXPECT_EQ(company->ReadOnly(), p.companyReadOnly);
    EXPECT_EQ(email->Text(), U(p.expectEmail));
    EXPECT_EQ(email->ReadOnly(), p.emailReadOnly);
    // Filling the form, in any combination, must not bring up a desktop message.
    EXPECT_TRUE(fakes.desktop.messages.isEmpty());
}

// kCard and kPreset differ so each row can tell which source filled the email field.
const char* const kCard = "jane@example.org";
const char* const kPreset = "it@acme.example";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Presets, PrefillTest, ::testing::Values(
    Presets{"NoPresetsCardAddress", "", false, "", false, kCard, "", kCard},
    Presets{"NoPresetsNoCard", "", false, "", false, nullptr, "", ""},
    Presets{"EmailPresetWinsOverCard", "", false, kPreset, false, kCard, "", kPreset},
    Presets{"EmailPresetReadOnly", "", false, kPreset, true, kCard, "", kPreset},
    Presets{"EmptyReadOnlyPresetTakesCard", "", false, "", true, kCard, "", kCard},
    Presets{"CompanyReadOnlyEvenEmpty", "", true, "", false, kCard, "", kCard},
    Presets{"CompanyPreset", "Acme", false, "", false, nullptr, "Acme", ""}),
    ByName());
// clang-format on

TEST_F(ReportTest, NameComputerProductAndCommentComeFromTheMachineAndTheApplication) {
    // Nothing but construction fills these; iComment is expected to hold the same product line as
    // iProduct, and both text areas start empty.
    BugReporter* w = NewWindow();
    EXPECT_EQ(Get<rb::TextField>(*w, "iName")->Text(), QStringLiteral("Jane Appleseed"));
    EXPECT_EQ(Get<rb::TextField>(*w, "iComputer")->Text(), QStringLiteral("Jane's MacBook Pro"));
    EXPECT_EQ(Get<rb::TextField>(*w, "iProduct")->Text(),
              QStringLiteral("Kelvaro 1.0.0, © 2026 Brisanthe"));
    EXPECT_EQ(Get<rb::TextField>(*w, "iComment")->Text(),
              QStringLiteral("Kelvaro 1.0.0, © 2026 Brisanthe"));
    EXPECT_TRUE(Get<rb::TextArea>(*w, "iDescription")->Text().isEmpty());
    EXPECT_TRUE(Get<rb::TextArea>(*w, "iSteps")->Text().isEmpty());
}

// ---- classification and the two forms ----

QStringList Rows(rb::PopupMenu* menu) {
    // Copies the popup's rows in index order so the whole list compares in one expectation.
    QStringList rows;
    for (int i = 0; i < menu->ListCount(); ++i) rows << menu->List(i);
    return rows;
}

TEST_F(ReportTest, ABugReportHasElevenRowsWithTheEmptyOneSelected) {
    BugReporter* w = NewWindow();
    // Only the classification is set; steps stay enabled, so iSteps remains visible and the
    // description keeps its laid-out height of 136.
    A::SetClassificationBugReport(*w);
    auto* menu = Get<rb::PopupMenu>(*w, "iClassification");
    EXPECT_EQ(Rows(menu),
              Us({"", "not set", "Crash", "Application froze", "Data loss", "Security Problem",
                  "Performance", "User Interface", "Usability", "Bug", "Important Bug"}));
    // Row 0 is the empty one, so Text() is empty until a classification is picked.
    EXPECT_EQ(menu->ListIndex(), 0);
    EXPECT_EQ(menu->Text(), QString());
    EXPECT_TRUE(Get<rb::TextArea>(*w, "iSteps")->Visible());
    EXPECT_EQ(Get<rb::TextArea>(*w, "iDescription")->Height(), 136);
}

TEST_F(ReportTest, AFeatureRequestHasFourRowsNoStepsAndATallerDescription) {
    BugReporter* w = NewWindow();
    w->Show();
    A::SetClassificationFeatureRequest(*w);
    // DisableSteps hides the steps area and its label, fills it with "n/a" and grows the
    // description.
    A::DisableSteps(*w);
    auto* menu = Get<rb::PopupMenu>(*w, "iClassification");
    EXPECT_EQ(Rows(menu), Us({"", "Wish", "Feature request", "Feature order (will cost money)"}));
    EXPECT_EQ(menu->ListIndex(), 0);  // the first row added shows selected
    auto* steps = Get<rb::TextArea>(*w, "iSteps");
    EXPECT_FALSE(steps->Visible());
    EXPECT_FALSE(steps->Widget()->isVisible());
    EXPECT_FALSE(Get<rb::Label>(*w, "StepLabel")->Widget()->isVisible());
    EXPECT_EQ(steps->Text(), QStringLiteral("n/a"));
    auto* description = Get<rb::TextArea>(*w, "iDescription");
    // The description keeps its top at 134 and grows from 136 to 269, moving its bottom from 270
    // to 403.
    EXPECT_EQ(
        QRect(description->Left(), description->Top(), description->Width(), description->Height()),
        QRect(40, 134, 520, 269));
    // Hidden steps stay hidden when their page comes back.
    w->Tab()->SetValue(1);
    w->Tab()->SetValue(0);
    EXPECT_FALSE(steps->Widget()->isVisible());
}

TEST_F(ReportTest, CancelAndEscapeCloseTheWindowWithoutSendingOrSaving) {
    // One server for both runs, so a connection from either close would show in Connections().
    ReportServer server;
    for (bool escape : {false, true}) {
        // QPointer becomes null once the window object is deleted, so a closed window is not
        // dereferenced afterwards.
        QPointer<BugReporter> w = BugReport();
        UploadTo(*w, server);
        w->Show();
        if (escape)
            QTest::keyClick(Get<rb::TextArea>(*w, "iDescription")->Editor(), Qt::Key_Escape);
        else
            Get<rb::PushButton>(*w, "CancelButton")->Push();
        EXPECT_FALSE(IsOpen(w)) << escape;
    }
    // Gives any connection or save dialog a close might start time to appear before the counts are
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(fakes.saveDialog.shown, 0);
    EXPECT_TRUE(fakes.desktop.messages.isEmpty());
}

TEST_F(ReportTest, ShowModalReturnsWhenTheWindowCloses) {
    QPointer<BugReporter> w = BugReport();
    // Queued with a zero timer because ShowModal blocks; the push runs inside its event loop, and
    // the close is what lets ShowModal return.
    QTimer::singleShot(0, [&] { Get<rb::PushButton>(*w, "CancelButton")->Push(); });
    w->ShowModal();
    EXPECT_FALSE(IsOpen(w));
}

// Centred by the size it is shown at, with its menu bar: Cancel and Send are on the screen.
TEST_F(ReportTest, ShownModallyItIsCentredOnTheMainScreen) {
    QPointer<BugReporter> w = BugReport();
    QRect frame;
    QList<QRect> buttons;
    // Geometry is read inside the modal loop, before Cancel, because once ShowModal returns the
    // window is closed.
    QTimer::singleShot(0, [&] {
        frame = w->TopWidget()->frameGeometry();
        for (const char* name : {"SendButton", "CancelButton"}) {
            const QWidget* b = Get<rb::PushButton>(*w, name)->Widget();
            // mapToGlobal puts each button's origin in screen coordinates so it can be tested
            // against the available area.
            buttons << QRect(b->mapToGlobal(QPoint()), b->size());
        }
        Get<rb::PushButton>(*w, "CancelButton")->Push();
    });
    w->ShowModal();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A Manhattan distance of 1 allows for integer rounding when the free space on an axis is odd.
    EXPECT_LE((frame.center() - area.center()).manhattanLength(), 1)
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // At least 500 high means the frame holds the whole 500-pixel content plus whatever sits above
    // it.
    EXPECT_GE(frame.height(), 500);
    for (const QRect& button : buttons) EXPECT_TRUE(area.contains(button));
}

}  // namespace
