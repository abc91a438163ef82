/*
 * Exercises the rb form controls inside a real Qt widget tree. Each ControlsTest starts the
 * runtime and builds a fresh PagesWindow from the kControls layout table: a two-page tab panel, a
 * spell-checking text area, two text fields and two push buttons. The window's handlers append to
 * events, so each test can check which actions raise events and which stay silent. TearDown closes
 * every window and delivers pending deferred deletes, so no widget outlives its test. Separate
 * tests cover PopupMenu rows, Label fonts and the spell checker; the spell-checker test is skipped
 * when no English dictionary is installed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>

#include "platform/ui/Application.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/SpellCheck.h"
#include "platform/ui/TabPanel.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

// Only the geometry is set here; every other ControlSpec field keeps its default, so callers add
// font, alignment or spellCheck afterwards.
rb::ControlSpec At(int left, int top, int width, int height) {
    rb::ControlSpec s;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    return s;
}

// Two pages, a field on each, a text area on the first, a cancel button on the window.
class PagesWindow : public rb::Window {
  public:
    // Handlers append here in the order events arrive; tests compare the whole list, so an extra
    // or a missing event fails the test.
    QStringList events;

    // Only the size is set; the buttons at top 270 with height 20 end at 290, inside the height of
    // 300.
    void Layout() override { _SetProperties({.width = 400, .height = 300}); }
    void CreateControls() override;

    // Logs the panel's value after the change, so a click on the first tab logs "change 0".
    void Tab_Change(rb::TabPanel& t) { events << QStringLiteral("change %1").arg(t.Value()); }
    // Logs the whole text after each change, so typing "y" after "x" logs "text xy".
    void Area_TextChange(rb::TextArea& a) { events << QStringLiteral("text ") + a.Text(); }
    void Cancel_Action(rb::PushButton&) { events << QStringLiteral("cancel"); }
};

// Setup of the Tab row: two captions give PanelCount 2, with page indexes 0 and 1.
void Pages(rb::TabPanel& tab) {
    tab.Append(QStringLiteral("One"));
    tab.Append(QStringLiteral("Two"));
}
// Setup for page controls: finds the control named "Tab" in the same window and adds this control
// to page Page. The Tab row comes first in kControls, ahead of every row that uses this setup.
template <int Page>
void OnPage(rb::RectControl& control) {
    rb::Deref(control.Window())
        .ControlAs<rb::TabPanel>(QStringLiteral("Tab"))
        ->_AddToPanel(&control, Page);
}

using enum rb::Flags;
namespace on = rb::on;

// clang-format off
const rb::ControlRow kControls[] = {
    {"Tab",    rb::Make<rb::TabPanel>,    10,  10, 380, 250, "", {}, None, nullptr,
     {on::Change<&PagesWindow::Tab_Change>}, rb::Setup<&Pages>},
    {"Area",   rb::Make<rb::TextArea>,    20,  40, 300, 100, "laid out", {}, SpellCheck, nullptr,
     {on::TextChange<&PagesWindow::Area_TextChange>}, OnPage<0>},
    {"First",  rb::Make<rb::TextField>,   20, 150, 200,  22, "", {}, None, nullptr, {}, OnPage<0>},
    {"Second", rb::Make<rb::TextField>,   20, 150, 200,  22, "", {}, None, nullptr, {}, OnPage<1>},
    {"Cancel", rb::Make<rb::PushButton>, 300, 270,  90,  20, "Cancel", {}, Cancel, nullptr,
     {on::Action<&PagesWindow::Cancel_Action>}},
    {"Other",  rb::Make<rb::PushButton>, 200, 270,  90,  20, "Other"},
};
// clang-format on

void PagesWindow::CreateControls() {
    // Creates one control per row of kControls, in row order.
    AddControls(kControls);
}

// Fixture shared by the PagesWindow tests; each test gets a newly built window.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int argc = 0;
        // The runtime is initialised before any widget is made; argc stays zero because no command
        // line is passed.
        rb::RuntimeInit(argc, nullptr);
        window = new PagesWindow;
        // After Build, the controls named in kControls can be looked up by name.
        window->Build();
    }
    void TearDown() override {
        rb::CloseAllWindows();
        // Delivers the deferred deletes posted while the windows closed, so their widgets are gone
        // before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class C>
    C* Get(const char* name) {
        // Converts the Latin-1 name and lets ControlAs return the control as C.
        return window->ControlAs<C>(QString::fromLatin1(name));
    }
    PagesWindow* window = nullptr;
};

// Page controls follow their page's visibility, but a change made by code raises no Change event;
// only a click on the tab bar does.
TEST_F(ControlsTest, PageControlsShowOnlyWithTheirPageAndOnlyTheUserRaisesChange) {
    auto* tab = Get<rb::TabPanel>("Tab");
    auto* first = Get<rb::TextField>("First");
    auto* second = Get<rb::TextField>("Second");
    ASSERT_EQ(tab->PanelCount(), 2);
    EXPECT_EQ(tab->Caption(1), QStringLiteral("Two"));
    EXPECT_EQ(tab->Value(), 0);
    EXPECT_TRUE(first->Widget()->isVisible());
    EXPECT_FALSE(second->Widget()->isVisible());
    EXPECT_TRUE(second->Visible());  // its own flag is untouched

    tab->SetValue(1);  // by code: no event
    EXPECT_TRUE(window->events.isEmpty());
    EXPECT_FALSE(first->Widget()->isVisible());
    EXPECT_TRUE(second->Widget()->isVisible());

    // The panel's widget is a QTabWidget; a click at the centre of tab 0's rectangle counts as a
    // user change.
    auto* bar = static_cast<QTabWidget*>(tab->Widget())->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(window->events, QStringList{QStringLiteral("change 0")});
    EXPECT_TRUE(first->Widget()->isVisible());

    // A control hidden by code stays hidden when its page comes back.
    first->SetVisible(false);
    // Switching away and back shows page 0's controls again, except First, whose own visible flag
    // is now false.
    tab->SetValue(1);
    tab->SetValue(0);
    EXPECT_FALSE(first->Widget()->isVisible());
    // Valid pages run from 0 to PanelCount - 1; 2 is one past the end.
    EXPECT_THROW(tab->SetValue(2), rb::OutOfBoundsException);
}

// The text "laid out" set by the layout row raises nothing. SetText("x") then logs "text x", and a
// typed key logs "text xy".
TEST_F(ControlsTest, TextChangeComesFromTypingAndCodeButNotFromTheLayout) {
    auto* area = Get<rb::TextArea>("Area");
    EXPECT_EQ(area->Text(), QStringLiteral("laid out"));
    EXPECT_TRUE(window->events.isEmpty());
    area->SetText(QStringLiteral("x"));
    area->Editor()->setFocus();
    // Moves the cursor to the end, so the typed letter lands after "x" and not before it.
    area->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(area->Editor(), Qt::Key_Y);
    EXPECT_EQ(window->events, (QStringList{QStringLiteral("text x"), QStringLiteral("text xy")}));
}

// The Cancel flag on the Cancel row makes Escape push that button from either text control. Once
// the button is disabled, Escape adds nothing and the log stays at two entries.
TEST_F(ControlsTest, EscapePressesTheEnabledCancelButtonFromAnyField) {
    window->Show();
    auto* first = Get<rb::TextField>("First");
    QTest::keyClick(first->Widget(), Qt::Key_Escape);
    QTest::keyClick(Get<rb::TextArea>("Area")->Editor(), Qt::Key_Escape);
    EXPECT_EQ(window->events, (QStringList{QStringLiteral("cancel"), QStringLiteral("cancel")}));
    Get<rb::PushButton>("Cancel")->SetEnabled(false);
    QTest::keyClick(first->Widget(), Qt::Key_Escape);
    EXPECT_EQ(window->events.size(), 2);
}

// Even at height 177, and with a newline in its text, the field is still a QLineEdit and reports
// the height it was given.
TEST_F(ControlsTest, TextFieldStaysSingleLineAtAnyHeightAndHonoursReadOnly) {
    auto* field = Get<rb::TextField>("First");
    field->SetHeight(177);
    field->SetText(QStringLiteral("a\nb"));
    EXPECT_NE(dynamic_cast<QLineEdit*>(field->Widget()), nullptr);
    EXPECT_EQ(field->Height(), 177);
    EXPECT_FALSE(field->ReadOnly());
    field->SetReadOnly(true);
    EXPECT_TRUE(static_cast<QLineEdit*>(field->Widget())->isReadOnly());
}

// The editing commands of the menu bar act on whichever field or area has the focus, and
// change nothing in a read-only one.
TEST_F(ControlsTest, EditingCommandsActOnTheFocusedTextControl) {
    window->Show();
    // Shows and activates the window so that setFocus below gives real focus; the ASSERT on
    // focusWidget checks this.
    QApplication::setActiveWindow(Get<rb::TextField>("First")->Widget()->window());
    // Wraps each control's text and read-only calls in lambdas, so the same steps can run on a
    // TextField and on a TextArea.
    struct Target {
        rb::RectControl* control;
        std::function<QString()> text;
        std::function<void(const QString&)> setText;
        std::function<void(bool)> setReadOnly;
    };
    auto* field = Get<rb::TextField>("First");
    auto* area = Get<rb::TextArea>("Area");
    const Target targets[] = {
        {field, [=] { return field->Text(); }, [=](const QString& t) { field->SetText(t); },
         [=](bool r) { field->SetReadOnly(r); }},
        {area, [=] { return area->Text(); }, [=](const QString& t) { area->SetText(t); },
         [=](bool r) { area->SetReadOnly(r); }},
    };
    // DoMenuCommand returns whether a handler took the command; the read-only steps below ignore
    // the result and check only the text.
    const auto command = [this](const char* name) {
        return window->DoMenuCommand(QString::fromLatin1(name));
    };
    for (const Target& t : targets) {
        // Names the control in any failure message, since both controls run the same checks.
        SCOPED_TRACE(t.control->Name().toStdString());
        t.setReadOnly(false);
        t.setText(QStringLiteral("hello"));
        t.control->Widget()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), t.control->Widget());

        EXPECT_TRUE(command("EditSelectAll"));
        EXPECT_TRUE(command("EditCopy"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
        EXPECT_TRUE(command("EditClear"));
        EXPECT_EQ(t.text(), QString());
        EXPECT_TRUE(command("EditPaste"));
        EXPECT_EQ(t.text(), QStringLiteral("hello"));
        // The clipboard is cleared first, so finding "hello" in it afterwards proves the cut
        // copied the text.
        QGuiApplication::clipboard()->clear();
        command("EditSelectAll");
        EXPECT_TRUE(command("EditCut"));
        EXPECT_EQ(t.text(), QString());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));

        // The clipboard still holds "hello", so a paste that took effect in the read-only control
        // would change "kept".
        t.setText(QStringLiteral("kept"));
        t.setReadOnly(true);
        command("EditSelectAll");
        command("EditCut");
        command("EditClear");
        command("EditPaste");
        EXPECT_EQ(t.text(), QStringLiteral("kept"));
        // Undo is left to the field's own keys: the menu item has no handler.
        EXPECT_FALSE(command("EditUndo"));
    }
}

// With no rows the menu has no selection. Adding rows selects row 0, and code can choose another
// row or clear the selection.
TEST(PopupMenuTest, FirstRowIsSelectedUntilCodeChoosesAnother) {
    rb::PopupMenu menu;
    menu._SetProperties(At(0, 0, 100, 20));  // laid out with row 0, before there are rows
    // There are no rows yet, so index 0 cannot be selected; the index reads -1 and Text is empty.
    EXPECT_EQ(menu.ListIndex(), -1);
    EXPECT_EQ(menu.Text(), QString());
    // The first row is an empty string, so Text stays empty at index 0; only ListIndex shows that
    // a row is now selected.
    menu.AddRow(QString());
    menu.AddRow(QStringLiteral("Wish"));
    EXPECT_EQ(menu.ListCount(), 2);
    EXPECT_EQ(menu.ListIndex(), 0);
    EXPECT_EQ(menu.Text(), QString());
    menu.SetListIndex(1);
    EXPECT_EQ(menu.Text(), QStringLiteral("Wish"));
    EXPECT_EQ(menu.List(1), QStringLiteral("Wish"));
    // Index -1 clears the selection without removing any row.
    menu.SetListIndex(-1);
    EXPECT_EQ(menu.Text(), QString());
    // Index 2 equals ListCount and is out of range; List(-1) throws as well.
    EXPECT_THROW(menu.SetListIndex(2), rb::OutOfBoundsException);
    EXPECT_THROW(menu.List(-1), rb::OutOfBoundsException);
}

// The "SmallSystem" font name gives a pixel size of 11, and AlignCenter becomes Qt::AlignHCenter
// on the QLabel.
TEST(LabelTest, SmallSystemCentredLabel) {
    rb::Label label;
    rb::ControlSpec props = At(0, 0, 460, 20);
    props.font = QStringLiteral("SmallSystem");
    props.textAlign = rb::Label::AlignCenter;
    label._SetProperties(props);
    auto* widget = static_cast<QLabel*>(label.Widget());
    EXPECT_EQ(widget->font().pixelSize(), 11);
    EXPECT_TRUE(widget->alignment().testFlag(Qt::AlignHCenter));
}

// Ranges of the first block underlined as misspelt.
QStringList Underlined(QTextDocument* document) {
    // Walks the format ranges of the first block's layout and keeps the text under each
    // spell-check underline, in the order the ranges are listed.
    QStringList words;
    const QTextBlock block = document->firstBlock();
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            words << block.text().mid(r.start, r.length);
    return words;
}

// Misspelt words get spell-check underlines, and adding those underlines raises no TextChange.
TEST(SpellCheckTest, MisspeltWordsAreUnderlinedWhereADictionaryIsInstalled) {
    std::shared_ptr<rb::SpellChecker> checker = rb::SpellChecker::Shared();
    // Without a dictionary, Shared returns null and the test is skipped rather than failed.
    if (!checker) GTEST_SKIP() << "no English Hunspell dictionary installed";
    EXPECT_TRUE(checker->Correct(QStringLiteral("application")));
    EXPECT_FALSE(checker->Correct(QStringLiteral("aplicaton")));

    rb::TextArea area;
    rb::ControlSpec props = At(0, 0, 300, 100);
    props.spellCheck = true;
    area._SetProperties(props);
    ASSERT_TRUE(area.SpellChecking());
    int changes = 0;
    area.OnTextChange = [&](rb::TextArea&) { ++changes; };
    // The sentence also holds a contraction, a mixed word "x86" and single letters; only the two
    // misspelt words are expected to be underlined.
    area.SetText(QStringLiteral("The aplicaton crashed when I don't click x86 twcie."));
    EXPECT_EQ(Underlined(area.Editor()->document()),
              (QStringList{QStringLiteral("aplicaton"), QStringLiteral("twcie")}));
    EXPECT_EQ(changes, 1);  // underlining is no change of text
    // Spell checking can be switched off after setup.
    area.SetSpellChecking(false);
    EXPECT_FALSE(area.SpellChecking());
}

// Both a directory with no dictionary in it and an empty list of directories give no checker.
TEST(SpellCheckTest, NoCheckingWithoutADictionary) {
    QTemporaryDir empty;
    EXPECT_EQ(rb::SpellChecker::LoadEnglish({empty.path()}), nullptr);
    EXPECT_EQ(rb::SpellChecker::LoadEnglish({}), nullptr);
}

}  // namespace
