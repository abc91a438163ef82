// The report window in a reporter process of its own, as a crash shows it, on a private X
// display: saving to a full disk's device, into a read-only folder and over a FIFO. Each time
// a message comes up and the window stays with what was typed; the save that follows elsewhere
// writes the whole report, and the reporter then ends as after any shown report.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "support/TraceReader.h"
#include "support/XvfbTest.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using testsupport::Xvfb;

class ReporterSaveTest : public testsupport::XvfbTest {
  protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        if (reporter.state() != QProcess::NotRunning) {
            reporter.kill();
            reporter.waitForFinished(5000);
        }
    }

    // The reporter as a crashed program starts it. Root would write into a read-only folder:
    // the reporter runs without the capabilities that override file modes.
    void StartReporter() {
        reporter.setProcessEnvironment(testsupport::ClientEnvironment(xvfb_->Display()));
        reporter.setChildProcessModifier([] {
            prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        });
        reporter.start(
            QStringLiteral(KELVARO_EXECUTABLE),
            {QStringLiteral("--kelvaro-crash-reporter"), QStringLiteral("Signal 11 on Mac OS X")});
    }

    QString XDo(const QStringList& args, bool* ok = nullptr) { return xvfb_->XDoTool(args, ok); }
    // The visible windows named by `pattern`, oldest first.
    QStringList Windows(const QString& pattern) {
        const QString found = XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), pattern});
        return found.isEmpty() ? QStringList() : found.split(QLatin1Char('\n'));
    }
    // Waits until at least `count` windows match `pattern`; the newest, or empty.
    QString WaitForWindow(const QString& pattern, int count = 1, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        do {
            const QStringList found = Windows(pattern);
            if (found.size() >= count) return found.last();
            QThread::msleep(50);
        } while (t.elapsed() < ms);
        return {};
    }
    // The names of all visible windows, for failure messages.
    std::string Shown() {
        QStringList names;
        for (const QString& w : Windows(QStringLiteral(".*")))
            names << QLatin1Char('[') + XDo({QStringLiteral("getwindowname"), w}) +
                         QLatin1Char(']');
        return names.join(u' ').toStdString();
    }
    bool WaitUntilGone(const QString& pattern, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (!Windows(pattern).isEmpty()) {
            if (t.elapsed() > ms) return false;
            QThread::msleep(50);
        }
        return true;
    }
    bool Keys(const QString& window, const QStringList& keys) {
        bool ok = false;
        XDo(QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                        QStringLiteral("key"), QStringLiteral("--clearmodifiers")} +
                keys,
            &ok);
        return ok;
    }
    // Clicks at `dx`, `dy` from the report window's right and bottom edges (or, negative, from
    // its left and top): the controls there keep their distance to those edges.
    void ClickInReport(int fromRight, int fromBottom) {
        const QStringList shell =
            XDo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), report})
                .split(QLatin1Char('\n'));
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line : shell) {
            const int value = line.section(QLatin1Char('='), 1).toInt();
            if (line.startsWith(QLatin1String("X="))) x = value;
            if (line.startsWith(QLatin1String("Y="))) y = value;
            if (line.startsWith(QLatin1String("WIDTH="))) w = value;
            if (line.startsWith(QLatin1String("HEIGHT="))) h = value;
        }
        // No --sync: it waits for a motion that never comes when the pointer is there already.
        XDo({QStringLiteral("mousemove"), QString::number(x + w - fromRight),
             QString::number(y + h - fromBottom), QStringLiteral("click"), QStringLiteral("1")});
    }
    // Presses Send (the window is offline: it saves) and chooses `path` in the save dialog,
    // replacing what is there when asked; then waits for the program's message.
    QString SaveTo(const QString& path) {
        const bool replacing = QFileInfo::exists(path);
        ClickInReport(67, 30);  // Send: 95 x 20, 20 from the right and bottom edges
        const QString dialog = WaitForWindow(QStringLiteral("^Save As$"));
        if (dialog.isEmpty()) return {};
        Keys(dialog, {QStringLiteral("ctrl+a")});
        XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), path});
        Keys(dialog, {QStringLiteral("Return")});
        if (replacing) {
            const QString confirm = WaitForWindow(QStringLiteral("^Save As$"), 2);
            if (confirm.isEmpty() || confirm == dialog) return {};
            Keys(confirm, {QStringLiteral("alt+y")});
        }
        return WaitForWindow(QStringLiteral("^Kelvaro$"));
    }
    // The lines of the report file's section `title` (up to the empty line that ends it).
    static QStringList Section(const QStringList& lines, const QString& title) {
        QStringList section;
        for (qsizetype i = lines.indexOf(title) + 1; i > 0 && i < lines.size(); ++i) {
            if (lines[i].isEmpty()) break;
            section << lines[i];
        }
        return section;
    }

    QTemporaryDir dir;
    QProcess reporter;
    testsupport::TraceReader trace{reporter};
    QString report;
};

TEST_F(ReporterSaveTest, FailedSavesKeepTheWindowAndWhatWasTypedThenASaveElsewhereWritesIt) {
    const QString fifo = dir.filePath(QStringLiteral("Report.fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString locked = dir.filePath(QStringLiteral("locked/Report.txt"));

    StartReporter();
    ASSERT_TRUE(reporter.waitForStarted(10000));
    report = WaitForWindow(QStringLiteral("^BugReporter$"), 1, 20000);
    ASSERT_FALSE(report.isEmpty()) << "no report window\n" << trace.Text();
    const QString typed = QStringLiteral("typed before the failed saves");
    ClickInReport(300, 260);  // the description, 230 above the bottom edge
    XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), typed});

    QStringList targets = {fifo, locked};
    if (QFileInfo::exists(QStringLiteral("/dev/full")))
        targets.prepend(QStringLiteral("/dev/full"));
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        const QString message = SaveTo(target);
        ASSERT_FALSE(message.isEmpty()) << "no message (a blocked save shows none): " << Shown();
        ASSERT_TRUE(Keys(message, {QStringLiteral("Return")}));
        ASSERT_TRUE(WaitUntilGone(QStringLiteral("^Kelvaro$")));
        QThread::msleep(200);  // a window that was going to close has done so by now
        EXPECT_EQ(reporter.state(), QProcess::Running) << trace.Text();
        EXPECT_EQ(Windows(QStringLiteral("^BugReporter$")), QStringList{report});
    }
    // Nothing was written where the saves failed.
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(QFileInfo::exists(locked));

    const QString good = dir.filePath(QStringLiteral("Report.txt"));
    const QString thanks = SaveTo(good);
    ASSERT_FALSE(thanks.isEmpty()) << Shown() << "\n" << trace.Text();
    ASSERT_TRUE(Keys(thanks, {QStringLiteral("Return")}));
    ASSERT_TRUE(reporter.waitForFinished(10000)) << "the report window stayed after the save";
    EXPECT_EQ(reporter.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reporter.exitCode(), 0);  // a report was shown

    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.endsWith("\n"));
    const QStringList lines = QString::fromUtf8(bytes.chopped(1)).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Reason: This application has produced an error. "
                                             "Please fill this form so we can locate the bug and "
                                             "fix it: Signal 11 on Mac OS X"));
    EXPECT_EQ(Section(lines, QStringLiteral("Description:")), QStringList{typed});
    // The details, to the end but for the report's closing empty line, are the lines the
    // reporter logged as it made them.
    QStringList details = lines.mid(lines.indexOf(QStringLiteral("Details:")) + 1);
    ASSERT_EQ(details.takeLast(), QString());
    ASSERT_GT(details.size(), 5);
    const QStringList logged = trace.Lines();
    const qsizetype from = logged.indexOf(details.first());
    ASSERT_GE(from, 0) << trace.Text();
    EXPECT_EQ(logged.mid(from, details.size()), details);
}

}  // namespace
