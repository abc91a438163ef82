// The crash reporter's entry points inside the test process: the unhandled-exception report
// with its Quit/Continue alert, the reasons of the other entry points, arming the handlers and
// offering the newest crash log.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "mock/FakeServices.h"
#include "platform/base/FolderItem.h"
#include "platform/os/CrashKitMBS.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/MessageDialog.h"
#include "platform/ui/TextField.h"
#include "reporting/BugReporter.h"
#include "reporting/MemoryReserve.h"
#include "support/ReportResponder.h"

namespace {

// Reasons of unhandled-exception reports start with this prefix, which ends in two blanks before
// the exception's class name. ShowExceptionReporter's reasons use kOneSpaceReason below instead,
// so comparing the whole reason string checks the exact spacing of each entry point.
const QString kTwoSpaceReason = QStringLiteral(
    "This application has produced an error. Please fill this form so we can locate the bug and "
    "fix it:  ");
const QString kOneSpaceReason = QStringLiteral(
    "This application has produced an error. Please fill this form so we can locate the bug and "
    "fix it: ");

// Sends the framework's unhandled-exception event to BugReporter with an empty context. The
// returned bool is what lets Dispatch carry on as if the exception was handled.
class ReportingApp : public rb::Application {
  public:
    bool Event_UnhandledException(const rb::RuntimeException& error) override {
        return BugReporter::UnhandledException(error, QString());
    }
};

// Each test gets a fresh runtime, this app object registered with it, and its own fakes, which
// record what the reporter asks of the desktop, the log and the process.
class EntryPointsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The runtime is started with no arguments and a null argv, as no command line is needed
        // here.
        int argc = 0;
        rb::RuntimeInit(argc, nullptr);
        rb::RuntimeRegisterAppObject(&app);
        // Every alert answers with its alternate button, "Continue", so a report never ends the
        // test process; QuitEndsTheProcessWithOne switches this to Action.
        fakes.desktop.press = FakeDesktop::Press::Alternate;
    }
    // Undoes SetUp. The app is a member that dies with the fixture, so it is unregistered and the
    // runtime keeps no pointer to it afterwards.
    void TearDown() override {
        rb::ReleaseWindows();
        rb::RuntimeRegisterAppObject(nullptr);
    }

    // The report windows and alerts are seen through these fakes, so nothing appears on a real
    // screen.
    FakeServices fakes;
    ReportingApp app;
    // Collects each report window shown as a ShownReport in responder.reports, and runs `inspect`
    // on the live window when that is set.
    testsupport::ReportResponder responder;
    // These references point into `fakes`, so they must stay declared after it: members are
    // initialised in declaration order.
    QStringList& log = fakes.log.lines;
    std::vector<rb::MessageDialog>& dialogs = fakes.desktop.dialogs;
};

TEST_F(EntryPointsTest, UnhandledExceptionReportsThenContinues) {
    // init must come first, since it takes the memory reserve that the report later releases.
    BugReporter::init();
    ASSERT_TRUE(BugReporterReserve().Held());

    // The handler does not finish; the framework goes on because the report said "handled".
    EXPECT_FALSE(rb::Dispatch([] { throw rb::OutOfBoundsException(QStringLiteral("index 3")); }));
    // Not quitting, because the alert's answer was Continue.
    EXPECT_FALSE(rb::Quitting());

    ASSERT_EQ(responder.reports.size(), 1u);
    const testsupport::ShownReport& report = responder.reports[0];
    EXPECT_EQ(report.reason, kTwoSpaceReason + QStringLiteral("OutOfBoundsException"));
    EXPECT_EQ(report.classifications.value(0), QString());
    // The form offers 11 classifications, and the first is empty, so nothing is preselected.
    EXPECT_EQ(report.classifications.size(), 11);
    const QStringList details = report.details.split(QLatin1Char('\n'));
    // With an empty context the details show "Context: " followed by a blank line, then the
    // exception's type and its message.
    const qsizetype context = details.indexOf(QStringLiteral("Context: "));
    ASSERT_GE(context, 0) << report.details.toStdString();
    EXPECT_EQ(details.value(context + 1), QString());
    EXPECT_EQ(details.value(context + 2), QStringLiteral("Exception Type: OutOfBoundsException"));
    EXPECT_EQ(details.value(context + 3), QStringLiteral("Message: index 3"));

    // The class name and the message are logged before the details.
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("OutOfBoundsException"));
    EXPECT_EQ(log[1], QStringLiteral("index 3"));

    // Exactly one alert, with Quit as the default action, Continue as the alternate and no Cancel.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Icon, 1);
    EXPECT_EQ(dialogs[0].ActionButton.Caption, QStringLiteral("Quit"));
    EXPECT_TRUE(dialogs[0].AlternateActionButton.Visible);
    EXPECT_EQ(dialogs[0].AlternateActionButton.Caption, QStringLiteral("Continue"));
    EXPECT_FALSE(dialogs[0].CancelButton.Visible);
    EXPECT_EQ(dialogs[0].Message,
              QStringLiteral(
                  "The application had an error. Do you want to quit or do you want to continue?"));
    EXPECT_EQ(dialogs[0].Explanation,
              QStringLiteral("If you continue the application may not work correctly as the "
                             "current state may be undefined."));

    // Still armed: the handler objects live on, so a later init makes none anew and routes
    // the signals to the same one.
    rb::SignalHandlerMBS* signals = fakes.processHandlers.signals.front().receiver;
    // Counted before the second init so the check below can show that the second init makes no new
    // object.
    const size_t made = fakes.processHandlers.terminateReceivers.size();
    BugReporter::init();
    EXPECT_EQ(fakes.processHandlers.terminateReceivers.size(), made);
    EXPECT_EQ(fakes.processHandlers.signals.back().receiver, signals);
}

// Each unhandled exception gets its own report and alert. The first report releases the reserve,
// and the second finds it already released and still reports.
TEST_F(EntryPointsTest, TwoExceptionsGiveTwoReportsAndReleaseTheReserveOnce) {
    BugReporter::init();
    EXPECT_TRUE(BugReporter::UnhandledException(rb::NilObjectException(), QString()));
    EXPECT_FALSE(BugReporterReserve().Held());
    EXPECT_TRUE(BugReporter::UnhandledException(rb::IllegalCastException(), QString()));
    EXPECT_FALSE(BugReporterReserve().Held());
    ASSERT_EQ(responder.reports.size(), 2u);
    EXPECT_EQ(responder.reports[0].reason, kTwoSpaceReason + QStringLiteral("NilObjectException"));
    EXPECT_EQ(responder.reports[1].reason,
              kTwoSpaceReason + QStringLiteral("IllegalCastException"));
    EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(EntryPointsTest, QuitEndsTheProcessWithOne) {
    // The threadsafe style runs the statement in a freshly re-executed copy of the test binary
    // rather than in a plain fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Pressing Quit must end the child with exit code 1; the empty pattern accepts any standard
    // error.
    fakes.desktop.press = FakeDesktop::Press::Action;
    EXPECT_EXIT(BugReporter::UnhandledException(rb::NilObjectException(), QString()),
                ::testing::ExitedWithCode(1), "");
}

TEST_F(EntryPointsTest, InitArmsTheSignalsInOrderAndMakesEachHandlerOnce) {
    BugReporter::init();
    const std::vector<FakeProcessHandlers::Signal>& asked = fakes.processHandlers.signals;
    ASSERT_FALSE(asked.empty());
    rb::SignalHandlerMBS* signals = asked.front().receiver;
    ASSERT_NE(signals, nullptr);
    // The handler objects live for the whole run: only the process's first init makes them.
    const size_t made = fakes.processHandlers.terminateReceivers.size();
    // Zero when an earlier test in this process already ran init, otherwise one.
    ASSERT_LE(made, 1u);
    BugReporter::init();

    // The Mac OS X numbers 4, 5, 6, 8, 9, 10 (the bus error), 11, 15 and 14, as Linux has them.
    const std::vector<int> once = {SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGKILL,
                                   SIGBUS, SIGSEGV, SIGTERM, SIGALRM};
    // Two inits, so the same nine numbers in the same order appear twice, each bound to the
    // receiver the first request used.
    std::vector<FakeProcessHandlers::Signal> twice;
    for (int round = 0; round < 2; ++round)
        for (int number : once) twice.push_back({number, signals});
    EXPECT_EQ(asked, twice) << "every signal of each init goes to the one handler object";
    EXPECT_EQ(fakes.processHandlers.terminateReceivers.size(), made) << "made once";
    // Arming takes the reserve back, so it is held after init.
    EXPECT_TRUE(BugReporterReserve().Held());
}

// The stack lines are placed after "Error Number: 0" and a blank line, which is the layout
// CrashRun::LastStack reads in CrashTest.cpp by starting two lines past that marker.
TEST_F(EntryPointsTest, ExceptionReporterCarriesTheStackItIsGiven) {
    // As in the reporter process: the stack is the crashed thread's, read from the pipe.
    const QStringList stack = {QStringLiteral("prog(+0x10) [0x1]"), QStringLiteral("main")};
    BugReporter::ShowExceptionReporter(QStringLiteral("Signal 11 on Mac OS X"), QString(), stack);
    ASSERT_EQ(responder.reports.size(), 1u);
    EXPECT_EQ(responder.reports[0].reason,
              kOneSpaceReason + QStringLiteral("Signal 11 on Mac OS X"));
    const QString details = responder.reports[0].details;
    // Signal reasons are described as NilObjectException in the details.
    EXPECT_TRUE(details.contains(QStringLiteral("Exception Type: NilObjectException\n")));
    EXPECT_TRUE(details.contains(QStringLiteral("Error Number: 0\n\nprog(+0x10) [0x1]\nmain\n")))
        << details.toStdString();
}

TEST_F(EntryPointsTest, ExceptionReporterInProcessTakesTheStackOfItsCaller) {
    // With no stack passed in, the reporter captures the frames of its own caller.
    BugReporter::ShowExceptionReporter(QStringLiteral("C++ exception"), QStringLiteral("ctx"));
    ASSERT_EQ(responder.reports.size(), 1u);
    EXPECT_EQ(responder.reports[0].reason, kOneSpaceReason + QStringLiteral("C++ exception"));
    EXPECT_TRUE(responder.reports[0].details.contains(QStringLiteral("Context: ctx\n")));
    // The frames of this call chain follow the exception's lines.
    const QStringList details = responder.reports[0].details.split(QLatin1Char('\n'));
    const qsizetype at = details.indexOf(QStringLiteral("Error Number: 0"));
    ASSERT_GE(at, 0);
    // details.mid(at + 2) starts at the first frame, and the first empty line ends the stack. For
    // example, frames at positions 0 to 4 and a blank at 5 give 5, which passes. No blank line at
    // all gives -1, which fails.
    EXPECT_GE(details.mid(at + 2).indexOf(QString()), 4) << details.join(u'\n').toStdString();
}

// Neither form comes from an exception, so their reasons carry neither prefix and their details
// have no exception lines.
TEST_F(EntryPointsTest, BugReportAndFeatureRequestForms) {
    BugReporter::showBugReport(QString());
    BugReporter::showFeatureRequest(QString());
    ASSERT_EQ(responder.reports.size(), 2u);
    const testsupport::ShownReport& bug = responder.reports[0];
    EXPECT_EQ(bug.reason, QStringLiteral("Please enter your bug report in this form:"));
    EXPECT_EQ(bug.descriptionCaption, QStringLiteral("Description:"));
    EXPECT_EQ(bug.classifications.size(), 11);
    EXPECT_FALSE(bug.details.contains(QStringLiteral("Exception Type: ")));
    const testsupport::ShownReport& feature = responder.reports[1];
    EXPECT_EQ(feature.reason, QStringLiteral("Please enter your feature request here:"));
    EXPECT_EQ(feature.descriptionCaption, QStringLiteral("Your feature request:"));
    // A feature request offers its own four classifications, with an empty first entry, instead of
    // the bug report's eleven.
    EXPECT_EQ(feature.classifications,
              QStringList({QString(), QStringLiteral("Wish"), QStringLiteral("Feature request"),
                           QStringLiteral("Feature order (will cost money)")}));
}

// The setters only store; windows made afterwards show what they stored.
TEST_F(EntryPointsTest, PresetsReachTheWindowsMadeAfterwards) {
    fakes.systemInfo.email.reset();
    // The flag decides whether the field is read-only: true here for the company and false for the
    // email, as checked at the end.
    BugReporter::SetCompanyName(QStringLiteral("Brisanthe"), true);
    BugReporter::SetEmailAddress(QStringLiteral("support@brisanthe.example"), false);
    BugReporter::SetCustomData(QStringLiteral("custom line"));
    QString company, email;
    // Each starts opposite to its expected value, so the checks below also prove that `inspect`
    // ran and wrote them.
    bool companyReadOnly = false, emailReadOnly = true;
    // Called while the window exists, because the fields can only be read from the live window.
    responder.inspect = [&](BugReporter& w) {
        const auto* c = w.ControlAs<rb::TextField>(QStringLiteral("iCompany"));
        const auto* e = w.ControlAs<rb::TextField>(QStringLiteral("iEmail"));
        company = c->Text();
        companyReadOnly = c->ReadOnly();
        email = e->Text();
        emailReadOnly = e->ReadOnly();
    };
    BugReporter::showBugReport(QString());
    // The setters store their values beyond this call, so they are cleared here to keep the
    // presets out of tests that run later.
    BugReporter::SetCompanyName(QString(), false);
    BugReporter::SetEmailAddress(QString(), false);
    BugReporter::SetCustomData(QString());

    ASSERT_EQ(responder.reports.size(), 1u);
    EXPECT_EQ(company, QStringLiteral("Brisanthe"));
    EXPECT_TRUE(companyReadOnly);
    EXPECT_EQ(email, QStringLiteral("support@brisanthe.example"));
    EXPECT_FALSE(emailReadOnly);
    EXPECT_TRUE(responder.reports[0].details.contains(QStringLiteral("\ncustom line\n")));
}

// ---- CheckForCrashes ----

class CheckForCrashesTest : public EntryPointsTest {
  protected:
    // HOME points at a temporary folder, so CheckForCrashes looks for logs under it and never in
    // the real home.
    void SetUp() override {
        EntryPointsTest::SetUp();
        ASSERT_TRUE(home_.isValid());
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", home_.path().toLocal8Bit());
        // A bundle whose name differs from its executable's.
        const QString contents = home_.filePath(QStringLiteral("App/Kelvaro.app/Contents"));
        QDir().mkpath(contents + QStringLiteral("/MacOS"));
        Write(contents + QStringLiteral("/Info.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleName</key><string>Kelvaro</string></dict></plist>\n");
        // The executable sits inside the bundle. Logs named after "Kelvaro" are offered below
        // while "kelvaro-bin" appears in no log name.
        fakes.services.executablePath = contents + QStringLiteral("/MacOS/kelvaro-bin");
    }
    void TearDown() override {
        qputenv("HOME", oldHome_);
        EntryPointsTest::TearDown();
    }
    // An ASSERT failing here returns only from Write; the calling test goes on.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    QString CrashFolder() const {
        return home_.filePath(QStringLiteral("Library/Logs/CrashReporter"));
    }

    QTemporaryDir home_;
    QByteArray oldHome_;
};

TEST_F(CheckForCrashesTest, OffersTheLogThatSortsLastAndDeletesIt) {
    QDir().mkpath(CrashFolder());
    // A folder whose name would sort last; it is not a log and must be skipped.
    QDir().mkpath(CrashFolder() + QStringLiteral("/Kelvaro_2013-12-31.crash"));  // a folder
    Write(CrashFolder() + QStringLiteral("/Kelvaro_2013-01-01.crash"), "old\n");
    Write(CrashFolder() + QStringLiteral("/kelvaro_2013-06-01.crash"), "newest\nsecond line\n");
    Write(CrashFolder() + QStringLiteral("/KELVARO_2013-03-01.crash"), "middle\n");
    Write(CrashFolder() + QStringLiteral("/.Kelvaro_2014-01-01.crash"), "hidden\n");
    // A hidden log and another program's log, which are never offered.
    Write(CrashFolder() + QStringLiteral("/Other_2015-01-01.crash"), "another program\n");

    // The candidates are Kelvaro_2013-01-01, KELVARO_2013-03-01 and kelvaro_2013-06-01; the last
    // sorts last in any letter case and is offered.
    BugReporter::CheckForCrashes(QString());

    ASSERT_EQ(responder.reports.size(), 1u);
    const testsupport::ShownReport& report = responder.reports[0];
    EXPECT_EQ(report.reason, QStringLiteral("This application crashed recently. You can send a bug "
                                            "report to us so we can fix it:"));
    EXPECT_TRUE(report.details.contains(
        QStringLiteral("Crashreport: kelvaro_2013-06-01.crash\nnewest\nsecond line")))
        << report.details.toStdString();
    // An offered log is deleted, which keeps it from being offered again.
    EXPECT_FALSE(QFile::exists(CrashFolder() + QStringLiteral("/kelvaro_2013-06-01.crash")));
    for (const char* kept :
         {"Kelvaro_2013-01-01.crash", "KELVARO_2013-03-01.crash", ".Kelvaro_2014-01-01.crash",
          "Other_2015-01-01.crash", "Kelvaro_2013-12-31.crash"})
        EXPECT_TRUE(QFileInfo::exists(CrashFolder() + QLatin1Char('/') + QLatin1String(kept)))
            << kept;

    // The same crash is offered once: the next call takes the one before it.
    BugReporter::CheckForCrashes(QString());
    // Only Kelvaro_2013-01-01 and KELVARO_2013-03-01 remain. Taking KELVARO shows the names are
    // compared ignoring case: by character codes "KE" sorts before "Ke" and Kelvaro would win.
    ASSERT_EQ(responder.reports.size(), 2u);
    EXPECT_TRUE(responder.reports[1].details.contains(
        QStringLiteral("Crashreport: KELVARO_2013-03-01.crash")));
}

// `arrange` builds the state of the crash folder, which it is given as CrashFolder().
struct NothingCase {
    const char* name;
    std::function<void(const QString& crashFolder)> arrange;
};

class NothingToOfferTest : public CheckForCrashesTest,
                           public ::testing::WithParamInterface<NothingCase> {};

TEST_P(NothingToOfferTest, ShowsNoWindow) {
    // Runs after SetUp, so the folders are made under the temporary HOME.
    GetParam().arrange(CrashFolder());
    BugReporter::CheckForCrashes(QString());
    EXPECT_TRUE(responder.reports.empty());
}

// Three cases. Nothing under HOME; Library/Logs only (QFileInfo(f).path() is the crash folder's
// parent); and a crash folder holding just a folder named like a log, a hidden log and a log of
// another name.
INSTANTIATE_TEST_SUITE_P(
    Folders, NothingToOfferTest,
    ::testing::Values(NothingCase{"NoLogsFolder", [](const QString&) {}},
                      NothingCase{"NoCrashReporterFolder",
                                  [](const QString& f) { QDir().mkpath(QFileInfo(f).path()); }},
                      NothingCase{"OnlyHiddenFolderAndOthers",
                                  [](const QString& f) {
                                      // A folder with a log's name, which must not count as a log.
                                      QDir().mkpath(f + QStringLiteral("/Kelvaro.crash"));
                                      QFile hidden(f + QStringLiteral("/.Kelvaro.crash"));
                                      // Opening for writing creates an empty file, which is closed
                                      // when `hidden` is destroyed at the end of the lambda; a
                                      // failed ASSERT returns from the lambda only.
                                      ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
                                      QFile other(f + QStringLiteral("/Kelvar.crash"));
                                      // "Kelvar" differs from the bundle name "Kelvaro", so this
                                      // log is not the program's.
                                      ASSERT_TRUE(other.open(QIODevice::WriteOnly));
                                  }}),
    [](const ::testing::TestParamInfo<NothingCase>& p) { return std::string(p.param.name); });

}  // namespace
