// The application object's Open event and the start-up trace.
#include <gtest/gtest.h>

#include <functional>

#include "app/AboutWindow.h"
#include "app/support/AppTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Window.h"
#include "platform/update/SUUpdaterMBS.h"

namespace {

using apptest::BundleFixture;

const QStringList kAppOpenWithUpdater = {
    QStringLiteral("App.Open 1"),       QStringLiteral("App.Open 2"),
    QStringLiteral("App.Open 3"),       QStringLiteral("App.InitUpdate 1"),
    QStringLiteral("App.InitUpdate 2"), QStringLiteral("App.InitUpdate 3"),
    QStringLiteral("App.InitUpdate 4"), QStringLiteral("App.InitUpdate 5"),
    QStringLiteral("App.Open 4"),
};

// Fixture over apptest::AppTest, whose log, messages, services, fakes, reports and alerts members
// these tests read; Trace only filters the log and leaves its order alone.
class StartupTest : public apptest::AppTest {
  protected:
    // The trace without the update checker's own report about the (feed-less) bundle.
    QStringList Trace() const {
        QStringList trace;
        // Lines are matched by prefix, so every line that begins with that text is dropped
        // whatever follows it; all other lines keep their order, which the whole-list EXPECT_EQ
        // comparisons depend on.
        for (const QString& line : log)
            if (!line.startsWith(QStringLiteral("Update check failed"))) trace << line;
        return trace;
    }
};

// One Open scenario: how the bundle is laid out, the exact trace Open must write, and whether the
// updater exists afterwards.
struct StartCase {
    const char* name;
    // Sets up the bundle and returns the executable path to use.
    std::function<QString(std::unique_ptr<BundleFixture>&)> arrange;
    // Compared whole against Trace(), so both the order and the number of lines matter.
    QStringList trace;
    // When false, the test also checks that the About-update action has no effect.
    bool updater;
};

// gtest prints the parameter with this in test names and failure output; without it the raw bytes
// of the struct, including the std::function, would be shown.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class AppOpenTest : public StartupTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(AppOpenTest, WritesTraceAndGoesOn) {
    const StartCase& c = GetParam();
    // Held here so that the temporary bundle lives until the end of the test; arrange may leave it
    // null when the path points at no bundle at all.
    std::unique_ptr<BundleFixture> bundle;
    // The path must be in place before Event_Open, which reads it while setting up the updater.
    services.executablePath = c.arrange(bundle);

    // Dispatch must report true in every case, including those where the trace shows a
    // NilObjectException in App.InitUpdate: Open still reaches its step 4.
    EXPECT_TRUE(rb::Dispatch([this] { app.Event_Open(); }));

    EXPECT_EQ(Trace(), c.trace);
    // A failed updater set-up may neither show a message nor make the application start quitting.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(rb::Quitting());
    // The trace tells whether the updater was made; its check waits for the first paint.
    EXPECT_TRUE(fakes.feedTransport.requests.isEmpty()) << "no request may be in flight";
    if (!c.updater) {
        // Asking for an update then is handled and does nothing.
        const qsizetype before = log.size();
        EXPECT_TRUE(app._AboutUpdate_Action());
        EXPECT_EQ(log.size(), before);
        EXPECT_TRUE(messages.isEmpty());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bundles, AppOpenTest, ::testing::Values(
    StartCase{"WithUpdateFramework",
              [](std::unique_ptr<BundleFixture>& b) {
                  // Only the pictures are switched off and updater keeps its default; this case
                  // expects the full updater trace, all five InitUpdate steps.
                  b = std::make_unique<BundleFixture>(BundleFixture::Options{.pictures = false});
                  return b->ExecutablePath();
              },
              kAppOpenWithUpdater, true},
    StartCase{"WithoutUpdateFramework",
              [](std::unique_ptr<BundleFixture>& b) {
                  // Only updater differs from the first case: the trace shows the framework load
                  // failing after InitUpdate step 1 and going straight to step 5, so steps 2 to 4
                  // are skipped.
                  b = std::make_unique<BundleFixture>(
                      BundleFixture::Options{.pictures = false, .updater = false});
                  return b->ExecutablePath();
              },
              {QStringLiteral("App.Open 1"), QStringLiteral("App.Open 2"),
               QStringLiteral("App.Open 3"), QStringLiteral("App.InitUpdate 1"),
               QStringLiteral("Failed to load Sparkle framework"),
               QStringLiteral("App.InitUpdate 5"), QStringLiteral("App.Open 4")},
              false},
    StartCase{"NoBundleAroundExecutable",
              [](std::unique_ptr<BundleFixture>&) {
                  // No fixture is made and the folder does not exist: InitUpdate writes none of
                  // its steps, only the NilObjectException line, and Open carries on to step 4.
                  return QStringLiteral("/nonexistent-kelvaro/Contents/MacOS/Kelvaro");
              },
              {QStringLiteral("App.Open 1"), QStringLiteral("App.Open 2"),
               QStringLiteral("App.Open 3"),
               QStringLiteral("NilObjectException in App.InitUpdate"),
               QStringLiteral("App.Open 4")},
              false},
    StartCase{"ExecutableAtRoot",
              [](std::unique_ptr<BundleFixture>&) { return QStringLiteral("/Kelvaro"); },
              {QStringLiteral("App.Open 1"), QStringLiteral("App.Open 2"),
               QStringLiteral("App.Open 3"),
               QStringLiteral("NilObjectException in App.InitUpdate"),
               QStringLiteral("App.Open 4")},
              false}),
    apptest::ByName());
// clang-format on

TEST_F(StartupTest, NormalStartTracesApplicationThenMainWindow) {
    BundleFixture bundle;
    services.executablePath = bundle.ExecutablePath();
    // A fixed model makes the model line predictable: it appears as "Mac Modell: iMac12,2" between
    // TestModell 1 and CheckModell 1.
    machine.info.model = QStringLiteral("iMac12,2");

    // Per the expected trace, the whole App.Open sequence comes before the first MainWindow line,
    // so the callback runs after Open is done.
    rb::RunFrameworkInitialization([this] { OpenMainWindow(); });

    // A copy, so the shared constant stays unchanged for the parameterised cases.
    QStringList expected = kAppOpenWithUpdater;
    expected << QStringLiteral("MainWindow.Open 1") << QStringLiteral("MainWindow.Test 1")
             << QStringLiteral("MainWindow.TestCPU 1") << QStringLiteral("MainWindow.TestCPU 2")
             << QStringLiteral("MainWindow.Test64 1") << QStringLiteral("MainWindow.is64bit 1")
             << QStringLiteral("MainWindow.Test64 2") << QStringLiteral("MainWindow.TestHD 1")
             << QStringLiteral("MainWindow.TestHD 2") << QStringLiteral("MainWindow.TestRAM 1")
             << QStringLiteral("MainWindow.TestRAM 2") << QStringLiteral("MainWindow.TestVRAM 1")
             << QStringLiteral("MainWindow.TestVRAM 2") << QStringLiteral("MainWindow.TestCL 1")
             << QStringLiteral("MainWindow.TestCL 2") << QStringLiteral("MainWindow.TestOS 1")
             << QStringLiteral("MainWindow.TestAppStore 1")
             << QStringLiteral("MainWindow.TestAppStore 2")
             << QStringLiteral("MainWindow.TestModell 1") << QStringLiteral("Mac Modell: iMac12,2")
             << QStringLiteral("MainWindow.CheckModell 1")
             << QStringLiteral("MainWindow.TestModell 2") << QStringLiteral("MainWindow.Test 2")
             << QStringLiteral("MainWindow.Open 2");
    EXPECT_EQ(Trace(), expected);
    // ASSERT, because the next line dereferences the instance.
    ASSERT_NE(MainWindow::Instance(), nullptr);
    EXPECT_TRUE(MainWindow::Instance()->Visible());
}

TEST_F(StartupTest, UnhandledExceptionIsLoggedAndTheReportersAnswerReturned) {
    // The report, then "Continue": the reporter answers "handled".
    EXPECT_TRUE(app.Event_UnhandledException(rb::NilObjectException()));
    // value() rather than [] so that a shorter log fails the comparison instead of reading out of
    // range.
    EXPECT_EQ(log.value(0), QStringLiteral("App.UnhandledException"));
    EXPECT_EQ(log.value(1), QStringLiteral("NilObjectException"));
    ASSERT_EQ(reports.reports.size(), 1u);
    // Only the suffix is fixed; whatever the reporter puts in front of the two blanks is left
    // open.
    EXPECT_TRUE(reports.reports[0].reason.endsWith(QStringLiteral(":  NilObjectException")));
    // Exactly one alert: the report is shown once, and its answer is what Event_UnhandledException
    // returns.
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(StartupTest, AboutTwiceShowsOneWindow) {
    BundleFixture bundle;
    // About gets a real bundle to read its imprint from.
    services.executablePath = bundle.ExecutablePath();
    EXPECT_TRUE(app._AppleAbout_Action());
    EXPECT_TRUE(app._AppleAbout_Action());
    int abouts = 0;
    // Windows are counted by their dynamic type, so the second action must bring back the first
    // window and not open another.
    for (rb::Window* w : rb::OpenWindows())
        if (dynamic_cast<AboutWindow*>(w) != nullptr) ++abouts;
    EXPECT_EQ(abouts, 1);
}

}  // namespace
