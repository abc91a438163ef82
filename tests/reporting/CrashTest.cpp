// Each way a program can fail after the crash reporter is armed, on a private X display: the
// report window appears for the right reason with the crashed thread's stack in its details,
// Escape closes it, and the crashed process ends with 1 within seconds, leaving nothing behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <memory>

#include "support/TraceReader.h"
#include "support/Xvfb.h"

namespace {

using testsupport::Xvfb;

// The crashed program and its reporter, read together from standard error.
class CrashRun {
  public:
    // Runs `program` with `arguments` on `display`, or on Qt's offscreen platform when
    // `display` is empty.
    CrashRun(const QString& display, const QStringList& arguments,
             const QString& program = QStringLiteral(KELVARO_CRASH_PROGRAM)) {
        QProcessEnvironment env = testsupport::ClientEnvironment(display);
        if (display.isEmpty()) {
            env.remove(QStringLiteral("DISPLAY"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        process_.setProcessEnvironment(env);
        process_.start(program, arguments);
    }
    ~CrashRun() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QProcess& Process() { return process_; }

    // Reads standard error until `wanted` is a line of it (syslog's "name[pid]: " prefix
    // taken off) or `ms` have passed.
    bool WaitForLine(const QString& wanted, int ms = 20000) { return trace_.WaitFor(wanted, ms); }
    QStringList Lines() { return trace_.Lines(); }
    // The lines of the last stack written into a report's details.
    QStringList LastStack() {
        const QStringList& lines = trace_.Lines();
        const qsizetype at = lines.lastIndexOf(QStringLiteral("Error Number: 0"));
        QStringList stack;
        if (at < 0) return stack;
        for (qsizetype i = at + 2; i < lines.size() && !lines[i].isEmpty(); ++i) stack << lines[i];
        return stack;
    }

  private:
    QProcess process_;
    testsupport::TraceReader trace_{process_};
};

QStringList CmdLine(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList args;
    for (const QByteArray& a : f.readAll().split('\0')) args << QString::fromLocal8Bit(a);
    if (!args.isEmpty() && args.last().isEmpty()) args.removeLast();
    return args;
}

bool Alive(qint64 pid) {
    return pid > 0 && kill(static_cast<pid_t>(pid), 0) == 0;
}

class CrashTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        xvfb_ = new Xvfb();
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        if (xvfb_ == nullptr) GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_FALSE(xvfb_->Display().isEmpty()) << "Xvfb did not start";
    }

    // The first visible window whose name matches `pattern`, waited for; empty when none came.
    // Polled, and a failed search tried again: a search can fail while windows come and go.
    QString WaitForWindow(const QString& pattern, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        do {
            const QString found =
                xvfb_
                    ->XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), pattern})
                    .section(QLatin1Char('\n'), 0, 0);
            if (!found.isEmpty()) return found;
            QThread::msleep(50);
        } while (t.elapsed() < ms);
        return {};
    }
    // Waits for the visible report window; its reporter's process id, or 0.
    qint64 WaitForReportWindow(QString* window) {
        *window = WaitForWindow(QStringLiteral("^BugReporter$"));
        if (window->isEmpty()) return 0;
        return xvfb_->XDoTool({QStringLiteral("getwindowpid"), *window}).toLongLong();
    }
    bool PressKey(const QString& window, const QString& keys) {
        bool ok = false;
        QStringList args = {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                            QStringLiteral("key"), QStringLiteral("--clearmodifiers")};
        args << keys.split(QLatin1Char(' '));
        xvfb_->XDoTool(args, &ok);
        return ok;
    }
    // Closes the report with Escape and expects the crashed process to end with 1 soon after.
    void EscapeAndExpectExit1(CrashRun& run, const QString& window, qint64 reporter) {
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(PressKey(window, QStringLiteral("Escape")));
        ASSERT_TRUE(run.Process().waitForFinished(10000))
            << "still running after the report closed";
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_EQ(run.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.Process().exitCode(), 1);
        EXPECT_FALSE(Alive(reporter)) << "the reporter outlived the crashed process";
        EXPECT_FALSE(run.Lines().join(u'\n').contains(QLatin1String("could not be shown")))
            << run.Lines().join(u'\n').toStdString();
    }

    static Xvfb* xvfb_;
};

Xvfb* CrashTest::xvfb_ = nullptr;

struct CrashCase {
    const char* name;
    const char* how;
    const char* reason;
    const char* frame;  // a function the crashed thread's stack must show
};

void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.name;
}

class CrashCaseTest : public CrashTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashCaseTest, ShowsReportThenEndsWithOne) {
    const CrashCase& c = GetParam();
    CrashRun run(xvfb_->Display(), {QString::fromUtf8(c.how)});
    ASSERT_TRUE(run.Process().waitForStarted(10000));

    QString window;
    const qint64 reporter = WaitForReportWindow(&window);
    ASSERT_GT(reporter, 0) << "no report window\n" << run.Lines().join(u'\n').toStdString();

    // The reporter shows this reason for the crashed process, which waits for it.
    const QStringList args = CmdLine(reporter);
    ASSERT_EQ(args.size(), 3) << args.join(u' ').toStdString();
    EXPECT_EQ(args[2], QString::fromUtf8(c.reason));
    EXPECT_EQ(run.Process().state(), QProcess::Running);

    ASSERT_TRUE(run.WaitForLine(QStringLiteral("Exception Type: NilObjectException")))
        << run.Lines().join(u'\n').toStdString();
    // The details describe the crashed program, not the reporter.
    EXPECT_TRUE(run.Lines().contains(QStringLiteral("CommandLine: ") +
                                     QStringLiteral(KELVARO_CRASH_PROGRAM) + QLatin1Char(' ') +
                                     QString::fromUtf8(c.how)))
        << run.Lines().join(u'\n').toStdString();
    const QStringList stack = run.LastStack();
    EXPECT_TRUE(stack.join(u'\n').contains(QString::fromUtf8(c.frame)))
        << "stack:\n"
        << stack.join(u'\n').toStdString();

    EscapeAndExpectExit1(run, window, reporter);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CrashCaseTest, ::testing::Values(
    CrashCase{"SIGILL",          "signal-4",       "Signal 4 on Mac OS X",  "main"},
    CrashCase{"SIGTRAP",         "signal-5",       "Signal 5 on Mac OS X",  "main"},
    CrashCase{"SIGABRT",         "signal-6",       "Signal 6 on Mac OS X",  "main"},
    CrashCase{"SIGFPE",          "signal-8",       "Signal 8 on Mac OS X",  "main"},
    CrashCase{"SIGBUS",          "signal-7",       "Signal 10 on Mac OS X", "main"},  // Linux's 7
    CrashCase{"SIGSEGV",         "signal-11",      "Signal 11 on Mac OS X", "main"},
    CrashCase{"SIGTERM",         "signal-15",      "Signal 15 on Mac OS X", "main"},
    CrashCase{"SIGALRM",         "signal-14",      "Signal 14 on Mac OS X", "main"},
    CrashCase{"NullPointer",     "null",           "Signal 11 on Mac OS X", "NullDereference"},
    CrashCase{"StackOverflow",   "stack-overflow", "Signal 11 on Mac OS X", "Recurse"},
    CrashCase{"DivideByZero",    "divide-by-zero", "Signal 8 on Mac OS X",  "DivideByZero"},
    CrashCase{"CxxOnMainThread", "cxx-main",       "C++ exception",         "ThrowCxx"},
    CrashCase{"CxxInHandler",    "cxx-handler",    "C++ exception",         "main"},
    CrashCase{"CxxOnThread",     "cxx-thread",     "C++ exception",         "ThrowCxx"}),
    [](const ::testing::TestParamInfo<CrashCase>& p) { return std::string(p.param.name); });
// clang-format on

// An unhandled exception: the report, then the alert; "Quit" (the default button) ends with 1.
TEST_F(CrashTest, UnhandledExceptionThenQuitEndsWithOne) {
    CrashRun run(xvfb_->Display(), {QStringLiteral("unhandled")});
    ASSERT_TRUE(run.Process().waitForStarted(10000));
    QString window;
    ASSERT_GT(WaitForReportWindow(&window), 0) << run.Lines().join(u'\n').toStdString();
    EXPECT_EQ(xvfb_->XDoTool({QStringLiteral("getwindowpid"), window}).toLongLong(),
              run.Process().processId())
        << "an unhandled exception is reported by the program itself";
    ASSERT_TRUE(run.WaitForLine(QStringLiteral("Exception Type: OutOfBoundsException")));
    const QStringList lines = run.Lines();
    const qsizetype name = lines.indexOf(QStringLiteral("OutOfBoundsException"));
    ASSERT_GE(name, 0);
    EXPECT_EQ(lines.value(name + 1), QStringLiteral("index 3 of 2"));

    ASSERT_TRUE(PressKey(window, QStringLiteral("Escape")));
    const QString alert = WaitForWindow(QStringLiteral("^kelvaro_crash_program$"));
    ASSERT_FALSE(alert.isEmpty()) << "no alert after the report";
    ASSERT_TRUE(PressKey(alert, QStringLiteral("Return")));
    ASSERT_TRUE(run.Process().waitForFinished(10000));
    EXPECT_EQ(run.Process().exitCode(), 1);
    EXPECT_FALSE(run.Lines().contains(QStringLiteral("continued")));
}

// "Continue" lets the program run on with its handlers armed: the fault that follows is
// reported as well.
TEST_F(CrashTest, UnhandledExceptionThenContinueRunsOnArmed) {
    CrashRun run(xvfb_->Display(), {QStringLiteral("unhandled")});
    ASSERT_TRUE(run.Process().waitForStarted(10000));
    QString window;
    ASSERT_GT(WaitForReportWindow(&window), 0) << run.Lines().join(u'\n').toStdString();
    ASSERT_TRUE(PressKey(window, QStringLiteral("Escape")));
    const QString alert = WaitForWindow(QStringLiteral("^kelvaro_crash_program$"));
    ASSERT_FALSE(alert.isEmpty()) << "no alert after the report";
    ASSERT_TRUE(PressKey(alert, QStringLiteral("Tab space")));
    ASSERT_TRUE(run.WaitForLine(QStringLiteral("continued")))
        << run.Lines().join(u'\n').toStdString();

    const qint64 reporter = WaitForReportWindow(&window);
    ASSERT_GT(reporter, 0) << run.Lines().join(u'\n').toStdString();
    EXPECT_EQ(CmdLine(reporter).value(2), QStringLiteral("Signal 11 on Mac OS X"));
    EscapeAndExpectExit1(run, window, reporter);
}

// A second routed signal while the first report is open runs its own report; closing that one
// ends the process, and the first reporter goes with it.
TEST_F(CrashTest, SecondSignalDuringReportRunsItsOwnReport) {
    CrashRun run(xvfb_->Display(), {QStringLiteral("null")});
    ASSERT_TRUE(run.Process().waitForStarted(10000));
    QString first;
    const qint64 firstReporter = WaitForReportWindow(&first);
    ASSERT_GT(firstReporter, 0) << run.Lines().join(u'\n').toStdString();
    run.Process().terminate();

    // Wait for a report window of another reporter.
    QString second;
    qint64 secondReporter = 0;
    QElapsedTimer t;
    t.start();
    while (secondReporter == 0 && t.elapsed() < 20000) {
        bool ok = false;
        const QStringList windows =
            xvfb_
                ->XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), QStringLiteral("^BugReporter$")},
                          &ok)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& w : windows) {
            const qint64 pid = xvfb_->XDoTool({QStringLiteral("getwindowpid"), w}).toLongLong();
            if (pid > 0 && pid != firstReporter) {
                second = w;
                secondReporter = pid;
            }
        }
    }
    ASSERT_GT(secondReporter, 0) << "no second report";
    EXPECT_EQ(CmdLine(firstReporter).value(2), QStringLiteral("Signal 11 on Mac OS X"));
    EXPECT_EQ(CmdLine(secondReporter).value(2), QStringLiteral("Signal 15 on Mac OS X"));

    EscapeAndExpectExit1(run, second, secondReporter);
    // The first reporter ends with the process it reported for.
    QElapsedTimer gone;
    gone.start();
    while (Alive(firstReporter) && gone.elapsed() < 5000) QThread::msleep(20);
    EXPECT_FALSE(Alive(firstReporter));
}

// The real program: a plain termination request (SIGTERM) opens its crash report.
TEST_F(CrashTest, KelvaroReportsTerminationRequest) {
    CrashRun run(xvfb_->Display(), {}, QStringLiteral(KELVARO_EXECUTABLE));
    ASSERT_TRUE(run.Process().waitForStarted(10000));
    ASSERT_TRUE(run.WaitForLine(QStringLiteral("App.Open 3")))
        << run.Lines().join(u'\n').toStdString();
    ASSERT_FALSE(WaitForWindow(QStringLiteral("^Kelvaro$")).isEmpty()) << "no main window";
    run.Process().terminate();

    QString window;
    const qint64 reporter = WaitForReportWindow(&window);
    ASSERT_GT(reporter, 0) << run.Lines().join(u'\n').toStdString();
    EXPECT_EQ(CmdLine(reporter).value(2), QStringLiteral("Signal 15 on Mac OS X"));
    EscapeAndExpectExit1(run, window, reporter);
}

// Signals are routed and named by their Mac OS X numbers: a bus error (SIGBUS, 7 on Linux) is
// "Signal 10", and Linux's own signal 10, SIGUSR1, is no crash and keeps its default action.
TEST(CrashWithoutDisplay, SignalsGoByTheirMacNumbers) {
    {
        CrashRun run(QString(), {QStringLiteral("signal-%1").arg(SIGBUS)});
        ASSERT_TRUE(run.Process().waitForFinished(20000));
        EXPECT_EQ(run.Process().exitCode(), 1);
        EXPECT_TRUE(run.Lines().contains(QStringLiteral(
            "kelvaro_crash_program: Signal 10 on Mac OS X; the crash report could not be shown")))
            << run.Lines().join(u'\n').toStdString();
    }
    {
        CrashRun run(QString(), {QStringLiteral("signal-%1").arg(SIGUSR1)});
        ASSERT_TRUE(run.Process().waitForFinished(20000));
        EXPECT_EQ(run.Process().exitStatus(), QProcess::CrashExit) << "ended by the signal itself";
        EXPECT_FALSE(run.Lines().join(u'\n').contains(QLatin1String("on Mac OS X")))
            << run.Lines().join(u'\n').toStdString();
    }
}

// Without a display for the report, the crashed program says so in one line and still ends
// with 1 at once.
TEST(CrashWithoutDisplay, OneLineOnStandardErrorAndExitOne) {
    CrashRun run(QString(), {QStringLiteral("null")});
    ASSERT_TRUE(run.Process().waitForFinished(20000));
    EXPECT_EQ(run.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.Process().exitCode(), 1);
    const QStringList lines = run.Lines();
    EXPECT_EQ(lines.count(QStringLiteral("kelvaro_crash_program: Signal 11 on Mac OS X; the crash "
                                         "report could not be shown")),
              1)
        << lines.join(u'\n').toStdString();
}

}  // namespace
