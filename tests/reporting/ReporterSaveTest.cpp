// The report window in a reporter process of its own, as a crash shows it, on a private X
// display: saving to a full disk's device, into a read-only folder, over a FIFO, over a
// read-only file and through a dangling link on a full disk. Each time a message comes up, the
// window stays with what was typed and what was there stays as it was; the save that follows
// elsewhere writes the whole report, and the reporter then ends as after any shown report. The
// test finds the window's controls as a screen reader does, by their role and text.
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
#include <map>
#include <optional>
#include <string>

#include "support/Accessibility.h"
#include "support/FileFailures.h"
#include "support/TraceReader.h"
#include "support/XvfbTest.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using testsupport::AccessibleControl;
using testsupport::Describe;
using testsupport::Xvfb;

class ReporterSaveTest : public testsupport::XvfbTest {
  protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir.isValid());
        accessibility.emplace();
        if (!accessibility->Ok()) GTEST_SKIP() << accessibility->Error();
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
        QProcessEnvironment env = testsupport::ClientEnvironment(xvfb_->Display());
        accessibility->AddTo(env);
        reporter.setProcessEnvironment(env);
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
    // The report window's shown control of `role` whose name is one of `names`, or nullopt
    // with a failure that lists what the window shows.
    std::optional<AccessibleControl> Control(const QString& role, const QStringList& names) {
        QList<AccessibleControl> seen;
        const auto found = accessibility->WaitFor(
            reporter.processId(),
            [&](const QList<AccessibleControl>& controls) -> std::optional<AccessibleControl> {
                for (const AccessibleControl& c : controls)
                    if (c.role == role && names.contains(c.name) && !c.extents.isEmpty()) return c;
                return std::nullopt;
            },
            &seen);
        if (!found)
            ADD_FAILURE() << "the report window shows no " << role.toStdString() << " named '"
                          << names.join(QStringLiteral("' or '")).toStdString()
                          << "'; it shows:" << Describe(seen);
        return found;
    }
    // The text field the label `label` heads: the nearest shown one below it, across from it.
    std::optional<AccessibleControl> FieldBelow(const QString& label) {
        QList<AccessibleControl> seen;
        const auto found = accessibility->WaitFor(
            reporter.processId(),
            [&](const QList<AccessibleControl>& controls) -> std::optional<AccessibleControl> {
                std::optional<AccessibleControl> heading, field;
                for (const AccessibleControl& c : controls)
                    if (c.role == QLatin1String("label") && c.name == label && !c.extents.isEmpty())
                        heading = c;
                if (!heading) return std::nullopt;
                for (const AccessibleControl& c : controls) {
                    const QRect& r = c.extents;
                    if (c.role != QLatin1String("text") || r.isEmpty() ||
                        r.top() <= heading->extents.bottom() ||
                        r.right() < heading->extents.left() || r.left() > heading->extents.right())
                        continue;
                    if (!field || r.top() < field->extents.top()) field = c;
                }
                return field;
            },
            &seen);
        if (!found)
            ADD_FAILURE() << "the report window shows no text field below the label '"
                          << label.toStdString() << "'; it shows:" << Describe(seen);
        return found;
    }
    // Clicks in the middle of `control`.
    void Click(const AccessibleControl& control) {
        const QPoint at = control.extents.center();
        // No --sync: it waits for a motion that never comes when the pointer is there already.
        XDo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    }
    // Presses Send (the window is offline: it saves) and chooses `path` in the save dialog,
    // replacing what is there when asked; then waits for the program's message.
    QString SaveTo(const QString& path) {
        const bool replacing = QFileInfo::exists(path);
        // Offline, the button reads "Save..." until the caption timer's first tick, then "Send".
        const auto send = Control(QStringLiteral("push button"),
                                  {QStringLiteral("Send"), QStringLiteral("Save...")});
        if (!send) return {};
        Click(*send);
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
    std::optional<testsupport::AccessibilityBus> accessibility;
    QProcess reporter;
    testsupport::TraceReader trace{reporter};
    QString report;
};

// A snapshot of what a save could change at `path`: the type, mode and identity, where a link
// leads and a file's content; "missing" when there is nothing.
std::string State(const QString& path) {
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
    std::string state =
        "mode " + std::to_string(st.st_mode) + " inode " + std::to_string(st.st_ino);
    if (S_ISLNK(st.st_mode)) state += " -> " + QFile::symLinkTarget(path).toStdString();
    QFile file(path);
    if (S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly))
        state += " \"" + file.readAll().toStdString() + "\"";
    return state;
}

TEST_F(ReporterSaveTest, FailedSavesKeepTheWindowAndWhatWasTypedThenASaveElsewhereWritesIt) {
    const QString fifo = dir.filePath(QStringLiteral("Report.fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString locked = dir.filePath(QStringLiteral("locked/Report.txt"));
    // A read-only file in a folder that may be written.
    const QString readOnly = dir.filePath(QStringLiteral("Earlier.txt"));
    {
        QFile earlier(readOnly);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier report\n");
    }
    ASSERT_TRUE(QFile::setPermissions(
        readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // A link to a file not yet there, on a disk that is full.
    testsupport::SmallVolume volume(128 * 1024);
    QString link, linked;
    if (volume.Ok()) {
        const QString root = QString::fromStdString(volume.Path());
        ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("d1")) &&
                    QDir(root).mkdir(QStringLiteral("d2")));
        link = root + QStringLiteral("/d1/link.txt");
        linked = root + QStringLiteral("/d2/new.txt");
        ASSERT_TRUE(QFile::link(QStringLiteral("../d2/new.txt"), link));
        ASSERT_TRUE(volume.Fill());
    }
    QStringList kept = {fifo, locked, readOnly, link, linked};
    kept.removeAll(QString());
    std::map<QString, std::string> before;
    for (const QString& path : kept) before[path] = State(path);

    StartReporter();
    ASSERT_TRUE(reporter.waitForStarted(10000));
    report = WaitForWindow(QStringLiteral("^BugReporter$"), 1, 20000);
    ASSERT_FALSE(report.isEmpty()) << "no report window\n" << trace.Text();
    const QString typed = QStringLiteral("typed before the failed saves");
    const auto description = FieldBelow(QStringLiteral("Description:"));
    ASSERT_TRUE(description.has_value());
    Click(*description);
    XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), typed});

    QStringList targets = {fifo, locked, link, readOnly};
    targets.removeAll(QString());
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
    // Nothing was written where the saves failed, and nothing there was changed.
    for (const QString& path : kept) EXPECT_EQ(State(path), before[path]) << path.toStdString();
    EXPECT_EQ(State(locked), "missing");
    EXPECT_EQ(State(linked), "missing");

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
