// The About window and the imprint it shows, read from a copy of the bundle so the file can
// be changed under the running program.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

#include "InfoTestSupport.h"
#include "app/AboutWindow.h"
#include "mock/FakeServices.h"

using namespace Qt::StringLiterals;

namespace {

// Each test gets its own temporary bundle holding a copy of the imprint, plus a ServicesLayer that
// points the App's executable into it.
class AboutWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The App is registered and the process-wide services are installed first, because layer_
        // is stacked over them; the two folders are made before the copy because QFile::copy does
        // not create missing folders.
        infotest::RegisterApp();
        ASSERT_TRUE(bundle_.isValid());
        ASSERT_TRUE(QDir(bundle_.path()).mkpath(u"Contents/MacOS"_s));
        ASSERT_TRUE(QDir(bundle_.path()).mkpath(u"Contents/Resources"_s));
        ASSERT_TRUE(QFile::copy(
            QStringLiteral(KELVARO_TEST_BUNDLE_DIR) + u"/Contents/Resources/Impressum.rtf"_s,
            ImprintPath()));
        layer_.emplace();
        // The App now reads from the temporary copy, so a test can change or remove the imprint
        // without touching the built bundle.
        layer_->services.executablePath = infotest::BundleExecutable(bundle_.path());
    }
    void TearDown() override {
        // Closing only queues deletions; flushing them here keeps one test's windows out of the
        // next test's OpenWindows.
        rb::CloseAllWindows();
        infotest::FlushDeletes();
    }

    QString ImprintPath() const { return bundle_.path() + u"/Contents/Resources/Impressum.rtf"_s; }

    void WriteImprint(const QByteArray& content) const {
        // The old file is removed and the new one opened WriteOnly, so no old bytes are left; an
        // ASSERT in a void helper only returns from the helper, so a failed open does not stop the
        // calling test.
        QFile::remove(ImprintPath());
        QFile file(ImprintPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Chooses About as the menu item does; returns the About window in front.
    static AboutWindow* ChooseAbout() {
        // EXPECT rather than ASSERT, because the helper returns a value; the callers check for
        // null themselves.
        EXPECT_TRUE(App::Instance()->_AppleAbout_Action());
        const auto windows = rb::OpenWindows();
        EXPECT_FALSE(windows.empty());
        // The front window is taken to be the one just brought forward; if it is not an About
        // window, dynamic_cast gives null and the caller's ASSERT_NE reports it.
        return windows.empty() ? nullptr : dynamic_cast<AboutWindow*>(windows.front());
    }

    static int OpenAboutWindows() {
        const auto windows = rb::OpenWindows();
        return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](rb::Window* w) {
            return dynamic_cast<AboutWindow*>(w) != nullptr;
        }));
    }

    // "Empty" means no text, no style runs and still read-only in a visible window: a missing or
    // unreadable imprint must give neither an error nor an editable area.
    static void ExpectEmptyArea(AboutWindow& w) {
        EXPECT_TRUE(w.Visible());
        EXPECT_TRUE(w.TextArea1()->Text().isEmpty());
        EXPECT_TRUE(w.TextArea1()->StyledText().Runs().empty());
        EXPECT_TRUE(w.TextArea1()->ReadOnly());
    }

    // Deleted together with its contents when the fixture is destroyed, which is after TearDown
    // has closed the windows.
    QTemporaryDir bundle_;
    std::optional<ServicesLayer> layer_;  // over the suite's services, once those exist
};

TEST_F(AboutWindowTest, ShowsTheStyledImprintInAFixedWindow) {
    AboutWindow* w = ChooseAbout();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Title(), u"Über Kelvaro"_s);
    EXPECT_EQ(QSize(w->Width(), w->Height()), QSize(500, 470));
    // A fixed size shows up as equal minimum and maximum sizes on the top widget.
    EXPECT_EQ(w->TopWidget()->minimumSize(), w->TopWidget()->maximumSize()) << "resizable";
    const Qt::WindowFlags flags = w->TopWidget()->windowFlags();
    // The close and minimise buttons are present and maximise is absent, which fits the fixed
    // size.
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    rb::TextArea* area = w->TextArea1();
    // The area leaves 20 px at the left, right and bottom: 20 + 460 + 20 = 500 and 14 + 436 + 20 =
    // 470.
    EXPECT_EQ(QRect(area->Left(), area->Top(), area->Width(), area->Height()),
              QRect(20, 14, 460, 436));
    EXPECT_TRUE(area->ReadOnly());
    EXPECT_EQ(area->Editor()->frameShape(), QFrame::NoFrame) << "the text area has a border";
    EXPECT_EQ(area->Editor()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(area->Editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(area->Text().contains(u"Impressum"_s));
    const auto& runs = area->StyledText().Runs();
    // Together the three checks show that the styling survived: some run is bold, some is coloured
    // other than black, and not every run is bold.
    EXPECT_TRUE(
        std::any_of(runs.begin(), runs.end(), [](const rb::StyleRun& r) { return r.bold; }));
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [](const rb::StyleRun& r) {
        return r.color.isValid() && r.color != QColor(Qt::black);
    })) << "no coloured run";
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [](const rb::StyleRun& r) {
        return !r.bold;
    })) << "everything bold";
}

TEST_F(AboutWindowTest, ChoosingAboutAgainBringsTheSameWindowForward) {
    // A QPointer, so if the second choice deleted the first window the comparison would see null
    // and not a dangling pointer.
    QPointer<AboutWindow> first = ChooseAbout();
    ASSERT_FALSE(first.isNull());
    AboutWindow* second = ChooseAbout();
    EXPECT_EQ(second, first.data());
    EXPECT_EQ(OpenAboutWindows(), 1);
}

// Once read, the imprint is kept for the run: replacing or deleting the file changes nothing,
// neither in the open window nor in a new one.
TEST_F(AboutWindowTest, ReadsTheImprintOncePerRun) {
    AboutWindow* w = ChooseAbout();
    ASSERT_NE(w, nullptr);
    const QString shown = w->TextArea1()->Text();
    const auto runs = w->TextArea1()->StyledText().Runs();
    ASSERT_FALSE(shown.isEmpty());

    // A valid RTF with other words, so any second read would change the text where it can be seen.
    WriteImprint("{\\rtf1\\ansi Ein anderes Impressum\\par}");
    // While the window is still open, choosing About brings the same window back.
    ASSERT_EQ(ChooseAbout(), w);
    EXPECT_EQ(w->TextArea1()->Text(), shown);

    const struct {
        const char* change;
        bool remove;
    } changes[] = {{"file replaced", false}, {"file deleted", true}};
    // The replaced file from above is tried first and then a deleted one; each time a new window
    // is made and must show the text and runs from the first read.
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        if (change.remove) {
            ASSERT_TRUE(QFile::remove(ImprintPath()));
        }
        // CloseAndDelete flushes the deletions, so the count is zero only if the window is really
        // gone.
        infotest::CloseAndDelete(w);
        ASSERT_EQ(OpenAboutWindows(), 0);
        w = ChooseAbout();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->TextArea1()->Text(), shown);
        EXPECT_EQ(w->TextArea1()->StyledText().Runs(), runs);
    }
}

// A failed read is not retried: the area stays empty even once the file is there.
TEST_F(AboutWindowTest, MissingImprintLeavesTheAreaEmptyForTheRun) {
    // Removed before the first About, so that the first read fails.
    ASSERT_TRUE(QFile::remove(ImprintPath()));
    AboutWindow* w = ChooseAbout();
    ASSERT_NE(w, nullptr);
    ExpectEmptyArea(*w);

    ASSERT_TRUE(QFile::copy(
        QStringLiteral(KELVARO_TEST_BUNDLE_DIR) + u"/Contents/Resources/Impressum.rtf"_s,
        ImprintPath()));
    infotest::CloseAndDelete(w);
    AboutWindow* again = ChooseAbout();
    ASSERT_NE(again, nullptr);
    ExpectEmptyArea(*again);
    // The imprint accessor is still empty after the file has come back.
    EXPECT_TRUE(Impressum().isEmpty());
}

// Without a Resources folder there is no imprint: an empty area, not a failure.
TEST_F(AboutWindowTest, BundleWithoutResourcesGivesAnEmptyArea) {
    // The whole Resources folder goes, not only the imprint file.
    ASSERT_TRUE(QDir(bundle_.path() + u"/Contents/Resources"_s).removeRecursively());
    AboutWindow* w = ChooseAbout();
    ASSERT_NE(w, nullptr);
    ExpectEmptyArea(*w);
    EXPECT_TRUE(Impressum().isEmpty());
}

TEST_F(AboutWindowTest, TextThatIsNotRtfGivesAnEmptyArea) {
    // The cases are plain text, no bytes at all, and RTF that does not start at the very first
    // byte; the last case expects that too to be refused.
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"plain text",
         "Impressum\nBrisanthe GmbH\nLindenhofstra\xc3\x9f"
         "e 27\n"},
        {"empty file", ""},
        {"RTF after a blank line", "\n{\\rtf1\\ansi Impressum\\par}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the kept imprint so each case reads its own file; without it, the once-per-run
        // rule would reuse the first case's result.
        impressum::Release();  // as at the end of a run
        WriteImprint(c.content);
        AboutWindow* w = ChooseAbout();
        ASSERT_NE(w, nullptr);
        ExpectEmptyArea(*w);
        infotest::CloseAndDelete(w);
    }
}

}  // namespace
