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

#include "reporting/CrashLauncher.h"
#include "support/TraceReader.h"
#include "support/XvfbTest.h"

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

// The reporters that process `pid` has started and that still run.
QList<qint64> Reporters(qint64 pid) {
    QList<qint64> reporters;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (comm) state ppid ...: the name may hold blanks, so count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1).toLongLong() == pid &&
            CmdLine(child).value(1) == QLatin1String(crashreporter::kReporterArgument))
            reporters << child;
    }
    return reporters;
}

// The threads of `pid` that block SIGSEGV and SIGTERM: the one that reports, and those that
// took a further signal or crash or called exit() and wait for it to end the process.
int ThreadsBlockingAll(qint64 pid) {
    const quint64 wanted = (1ULL << (SIGSEGV - 1)) | (1ULL << (SIGTERM - 1));
    int count = 0;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile status(QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(task));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("SigBlk:")) continue;
            if ((line.mid(7).trimmed().toULongLong(nullptr, 16) & wanted) == wanted) ++count;
        }
    }
    return count;
}

// Whether signal `number` waits in process `pid`, undelivered: every thread blocks it.
bool PendingInProcess(qint64 pid, int number) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("ShdPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (number - 1))) != 0;
    return false;
}

class CrashTest : public testsupport::XvfbTest {
  protected:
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
    // Waits for `run` to start and then for its report window; the reporter's process id, or 0.
    qint64 StartAndWaitForReport(CrashRun& run, QString* window) {
        if (!run.Process().waitForStarted(10000)) return 0;
        return WaitForReportWindow(window);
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
};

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
    QString window;
    const qint64 reporter = StartAndWaitForReport(run, &window);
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
    CrashCase{"CxxOnThread",     "cxx-thread",     "C++ exception",         "ThrowCxx"},
    CrashCase{"StackOverflowOnThread", "thread-stack-overflow", "Signal 11 on Mac OS X", "Recurse"},
    CrashCase{"SignalDuringExit",      "exit-signal",           "Signal 15 on Mac OS X", "RaiseAtExit"},
    CrashCase{"ThreadCrashLateInExit", "exit-thread-crash",     "Signal 11 on Mac OS X", "NullDereference"},
    // The open menu holds the keyboard and pointer; the report must still take Escape.
    CrashCase{"NullWithMenuOpen",      "menu-null",             "Signal 11 on Mac OS X", "NullDereference"}),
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

// A further signal or crash while a report is open gives no second report: the thread that
// takes it waits, the first report stays, and its closing ends the process with 1.
struct SecondFault {
    const char* name;
    const char* how;
    bool terminate;      // a termination request from outside once the report is up
    const char* reason;  // of the first report, the one that stays
};

void PrintTo(const SecondFault& c, std::ostream* os) {
    *os << c.name;
}

class OneReportTest : public CrashTest, public ::testing::WithParamInterface<SecondFault> {};

TEST_P(OneReportTest, FirstReportStaysAndEndsWithOne) {
    const SecondFault& c = GetParam();
    CrashRun run(xvfb_->Display(), {QString::fromUtf8(c.how)});
    QString window;
    const qint64 reporter = StartAndWaitForReport(run, &window);
    ASSERT_GT(reporter, 0) << run.Lines().join(u'\n').toStdString();
    if (c.terminate) run.Process().terminate();

    // The second fault has been taken once a second thread blocks every signal. A crash on the
    // windows' thread ends the X reader thread; when no thread is left that takes the
    // termination request, it waits pending instead.
    const qint64 pid = run.Process().processId();
    const auto taken = [&] {
        return ThreadsBlockingAll(pid) >= 2 || (c.terminate && PendingInProcess(pid, SIGTERM));
    };
    QElapsedTimer t;
    t.start();
    while (!taken() && t.elapsed() < 20000) QThread::msleep(20);
    ASSERT_TRUE(taken()) << "the second fault was not taken";

    EXPECT_EQ(Reporters(pid), QList<qint64>{reporter});
    EXPECT_EQ(CmdLine(reporter).value(2), QString::fromUtf8(c.reason));
    EXPECT_EQ(WaitForWindow(QStringLiteral("^BugReporter$")), window);
    EscapeAndExpectExit1(run, window, reporter);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Faults, OneReportTest, ::testing::Values(
    SecondFault{"TerminationRequest",               "null",        true,  "Signal 11 on Mac OS X"},
    SecondFault{"TerminationRequestAfterException", "cxx-main",    true,  "C++ exception"},
    SecondFault{"CrashOnMainThread",                "two-crashes", false, "Signal 11 on Mac OS X"}),
    [](const ::testing::TestParamInfo<SecondFault>& p) { return std::string(p.param.name); });
// clang-format on

// A worker thread crashes; the user then quits the main window, which still works. The report
// stays until the user closes it, and the process then ends with 1, not with the quit's 0.
TEST_F(CrashTest, WorkerCrashThenQuitStillEndsWithOne) {
    CrashRun run(xvfb_->Display(), {QStringLiteral("thread-null-quit")});
    QString window;
    const qint64 reporter = StartAndWaitForReport(run, &window);
    ASSERT_GT(reporter, 0) << run.Lines().join(u'\n').toStdString();
    const QString main = WaitForWindow(QStringLiteral("^kelvaro_crash_main$"));
    ASSERT_FALSE(main.isEmpty());

    ASSERT_TRUE(PressKey(main, QStringLiteral("ctrl+w")));
    ASSERT_TRUE(run.WaitForLine(QStringLiteral("quitting")));
    // The quit's return from main is held while the report is open: the process stays, and so
    // does the report.
    EXPECT_FALSE(run.Process().waitForFinished(1500)) << "ended while its report was open";
    EXPECT_TRUE(Alive(reporter));
    EXPECT_EQ(WaitForWindow(QStringLiteral("^BugReporter$")), window);
    EscapeAndExpectExit1(run, window, reporter);
}

// While a worker's report is open, another thread calls exit() or quick_exit(), or main
// returns: that end stops before any exit handler destroys what the windows use, so the main
// window keeps working, and the process ends with 1 once the report closes.
struct ExitPath {
    const char* name;
    const char* key;   // makes the program end this way
    bool mainAnswers;  // the main thread still runs its window afterwards
};

void PrintTo(const ExitPath& c, std::ostream* os) {
    *os << c.name;
}

class ExitDuringReportTest : public CrashTest, public ::testing::WithParamInterface<ExitPath> {};

TEST_P(ExitDuringReportTest, HeldBeforeAnyExitHandler) {
    const ExitPath& c = GetParam();
    CrashRun run(xvfb_->Display(), {QStringLiteral("thread-crash-then-exit")});
    QString window;
    const qint64 reporter = StartAndWaitForReport(run, &window);
    ASSERT_GT(reporter, 0) << run.Lines().join(u'\n').toStdString();
    const QString main = WaitForWindow(QStringLiteral("^kelvaro_crash_main$"));
    ASSERT_FALSE(main.isEmpty());

    ASSERT_TRUE(PressKey(main, QString::fromUtf8(c.key)));
    ASSERT_TRUE(run.WaitForLine(QStringLiteral("exiting")));
    // The ending thread has reached a hold once it blocks every signal beside the reporting one.
    const qint64 pid = run.Process().processId();
    QElapsedTimer t;
    t.start();
    while (ThreadsBlockingAll(pid) < 2 && t.elapsed() < 20000) QThread::msleep(20);
    ASSERT_GE(ThreadsBlockingAll(pid), 2) << "the end was not held";
    EXPECT_FALSE(run.Lines().contains(QStringLiteral("exit handler ran")))
        << "an exit handler ran while the report was open";

    if (c.mainAnswers) {
        // The main thread still paints and answers; it did not fault and wait.
        ASSERT_TRUE(PressKey(main, QStringLiteral("p")));
        EXPECT_TRUE(run.WaitForLine(QStringLiteral("alive"), 10000))
            << run.Lines().join(u'\n').toStdString();
        EXPECT_EQ(ThreadsBlockingAll(pid), 2);
    }
    EXPECT_EQ(WaitForWindow(QStringLiteral("^BugReporter$")), window);
    EscapeAndExpectExit1(run, window, reporter);
    EXPECT_FALSE(run.Lines().contains(QStringLiteral("exit handler ran")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ends, ExitDuringReportTest, ::testing::Values(
    ExitPath{"ExitOnAnotherThread",      "x", true},
    ExitPath{"QuickExitOnAnotherThread", "z", true},
    ExitPath{"ReturnFromMain",           "q", false}),
    [](const ::testing::TestParamInfo<ExitPath>& p) { return std::string(p.param.name); });
// clang-format on

// Signals the program does not route, sent to both the crashed program and its reporter while
// the report is open: the report stays and the program ends with 1 once it is closed. SIGINT
// from the terminal still stops both at once.
struct OutsideSignal {
    const char* name;
    int number;
    bool stays;
};

void PrintTo(const OutsideSignal& c, std::ostream* os) {
    *os << c.name;
}

class OutsideSignalTest : public CrashTest, public ::testing::WithParamInterface<OutsideSignal> {};

TEST_P(OutsideSignalTest, ReportStaysOrStopsAtOnce) {
    const OutsideSignal& c = GetParam();
    CrashRun run(xvfb_->Display(), {QStringLiteral("null")});
    QString window;
    const qint64 reporter = StartAndWaitForReport(run, &window);
    ASSERT_GT(reporter, 0) << run.Lines().join(u'\n').toStdString();
    const qint64 pid = run.Process().processId();
    // As a terminal sends it: to the program, then (its process group) to the reporter.
    ASSERT_EQ(kill(static_cast<pid_t>(pid), c.number), 0);
    ASSERT_EQ(kill(static_cast<pid_t>(reporter), c.number), 0);

    if (!c.stays) {
        ASSERT_TRUE(run.Process().waitForFinished(10000));
        EXPECT_EQ(run.Process().exitStatus(), QProcess::CrashExit) << "not ended by the signal";
        QElapsedTimer t;
        t.start();
        while (Alive(reporter) && t.elapsed() < 10000) QThread::msleep(20);
        EXPECT_FALSE(Alive(reporter));
        return;
    }
    // A signal that ends a process does so at once; give it ample time.
    ASSERT_FALSE(run.Process().waitForFinished(1500)) << "the crashed program ended";
    EXPECT_TRUE(Alive(reporter)) << "the reporter ended";
    EXPECT_EQ(WaitForWindow(QStringLiteral("^BugReporter$")), window);
    EscapeAndExpectExit1(run, window, reporter);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signals, OutsideSignalTest, ::testing::Values(
    OutsideSignal{"SIGHUP",  SIGHUP,  true},
    OutsideSignal{"SIGUSR1", SIGUSR1, true},
    OutsideSignal{"SIGUSR2", SIGUSR2, true},
    OutsideSignal{"SIGPIPE", SIGPIPE, true},
    OutsideSignal{"SIGRTMIN", SIGRTMIN, true},
    OutsideSignal{"SIGINT",  SIGINT,  false}),
    [](const ::testing::TestParamInfo<OutsideSignal>& p) { return std::string(p.param.name); });
// clang-format on

// A reporter that never gets its window up (here: a display that never answers) is ended
// after the bound; the crashed program writes its one line and ends with 1.
TEST_F(CrashTest, ReporterWithoutWindowIsEndedAfterTheBound) {
    CrashRun run(xvfb_->Display(), {QStringLiteral("stalled-reporter")});
    ASSERT_TRUE(run.Process().waitForStarted(10000));
    ASSERT_TRUE(run.WaitForLine(QStringLiteral("armed")));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(run.Process().waitForFinished(crashreporter::kWindowUpBoundMs + 10000));
    EXPECT_GE(t.elapsed(), crashreporter::kWindowUpBoundMs - 1000) << "the reporter did not stall";
    EXPECT_EQ(run.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.Process().exitCode(), 1);
    EXPECT_EQ(run.Lines().count(QStringLiteral("kelvaro_crash_program: Signal 11 on Mac OS X; the "
                                               "crash report could not be shown")),
              1)
        << run.Lines().join(u'\n').toStdString();
    // The reporter is gone with it: no process of this program is left in reporter mode.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        const QStringList args = CmdLine(entry.toLongLong());
        EXPECT_FALSE(args.value(0) == QLatin1String(KELVARO_CRASH_PROGRAM) &&
                     args.value(1) == QLatin1String(crashreporter::kReporterArgument))
            << "left behind: " << entry.toStdString();
    }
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
    // The program's menu bar sits above the form's 500 laid-out pixels.
    const QStringList geometry =
        xvfb_->XDoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
            .split(QLatin1Char('\n'));
    const int height = geometry.filter(QStringLiteral("HEIGHT=")).value(0).mid(7).toInt();
    EXPECT_GT(height, 500) << "no menu bar in the report window";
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
