// The forum window with the program's menu bar in a process of its own on a private X display,
// driven with real key and mouse events: copying from the page with Ctrl+C, and a page whose
// alerts never end.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "support/XvfbTest.h"

using namespace Qt::StringLiterals;

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

class ForumKeysTest : public testsupport::XvfbTest {
  protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // Starts the program on a page with `body`, titled `title`; true once the page has loaded.
    bool Start(const char* title, const char* body) {
        QFile page(dir.filePath(u"seite.html"_s));
        if (!page.open(QIODevice::WriteOnly)) return false;
        page.write(QByteArray("<html><head><title>") + title + "</title></head><body>" + body +
                   "</body></html>");
        page.close();
        program.setProcessEnvironment(testsupport::ClientEnvironment(xvfb_->Display()));
        program.start(QStringLiteral(KELVARO_FORUM_PROGRAM),
                      {QUrl::fromLocalFile(page.fileName()).toString()});
        return WaitForLine(u"ForumFenster.web.TitleChanged: "_s + QString::fromUtf8(title));
    }

    // Waits until the program has written `line` (from its start on); false after `ms`.
    bool WaitForLine(const QString& line, int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (!Said(line)) {
            if (t.elapsed() > ms || program.state() == QProcess::NotRunning) return false;
            program.waitForReadyRead(100);
            output += QString::fromUtf8(program.readAllStandardOutput());
        }
        return true;
    }
    bool Said(const QString& line) const { return output.split(u'\n').contains(line); }

    QString XDo(const QStringList& args, bool* ok = nullptr) { return xvfb_->XDoTool(args, ok); }
    // The visible windows whose name matches `pattern`.
    QStringList Windows(const QString& pattern) {
        const QString found = XDo({u"search"_s, u"--onlyvisible"_s, u"--name"_s, pattern});
        return found.isEmpty() ? QStringList() : found.split(u'\n');
    }
    QString WaitForWindow(const QString& pattern, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        do {
            const QStringList found = Windows(pattern);
            if (!found.isEmpty()) return found.last();
            QThread::msleep(50);
        } while (t.elapsed() < ms);
        return {};
    }
    // Clicks the middle of `window`.
    void ClickMiddle(const QString& window) {
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line :
             XDo({u"getwindowgeometry"_s, u"--shell"_s, window}).split(u'\n')) {
            const int value = line.section(u'=', 1).toInt();
            if (line.startsWith(u"X="_s)) x = value;
            if (line.startsWith(u"Y="_s)) y = value;
            if (line.startsWith(u"WIDTH="_s)) w = value;
            if (line.startsWith(u"HEIGHT="_s)) h = value;
        }
        XDo({u"mousemove"_s, QString::number(x + w / 2), QString::number(y + h / 2), u"click"_s,
             u"1"_s});
    }
    // Keys to whichever window has the keyboard focus, as typed.
    void Keys(const QStringList& keys) { XDo(QStringList{u"key"_s} + keys); }

    QTemporaryDir dir;
    QProcess program;
    QString output;
};

// Ctrl+A and Ctrl+C typed into the page put its text on the clipboard.
TEST_F(ForumKeysTest, CtrlCCopiesFromThePage) {
    ASSERT_TRUE(Start("Text", "<p style=\"font-size:40px\">Kopiertext</p>"))
        << output.toStdString();
    const QString forum = WaitForWindow(u"^Text$"_s);
    ASSERT_FALSE(forum.isEmpty());
    // A click right at the end of the load can be lost: click again until the keys take.
    for (int attempt = 0; attempt < 5 && !Said(u"clipboard: Kopiertext"_s); ++attempt) {
        ClickMiddle(forum);
        Keys({u"ctrl+a"_s, u"ctrl+c"_s});
        (void)WaitForLine(u"clipboard: Kopiertext"_s, 3000);
    }
    EXPECT_TRUE(Said(u"clipboard: Kopiertext"_s)) << output.toStdString();
}

// Alerts in a loop: the program's other window takes clicks while an alert is up, and Ctrl+W
// typed into the alert closes the forum window, which ends its alerts.
TEST_F(ForumKeysTest, AlertLoopLeavesTheProgramUsableAndCtrlWEndsIt) {
    ASSERT_TRUE(Start("Schleife",
                      "<script>for (let i = 0; i < 1000; i++) alert('Nummer ' + i);"
                      "</script>"))
        << output.toStdString();
    const QString forum = WaitForWindow(u"^Schleife$"_s);
    const QString other = WaitForWindow(u"^Anderes Fenster$"_s);
    ASSERT_FALSE(forum.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    // The alert: whatever other window shows up.
    QString alert;
    QElapsedTimer t;
    t.start();
    while (alert.isEmpty() && t.elapsed() < 20000) {
        for (const QString& w : Windows(u"."_s))
            if (w != forum && w != other) alert = w;
        QThread::msleep(50);
    }
    ASSERT_FALSE(alert.isEmpty()) << "no alert window";
    ClickMiddle(other);
    EXPECT_TRUE(WaitForLine(u"clicked"_s, 5000)) << "the other window took no click";

    XDo({u"windowfocus"_s, u"--sync"_s, alert});
    Keys({u"ctrl+w"_s});
    EXPECT_TRUE(WaitForLine(u"forum closed"_s, 5000)) << output.toStdString();
    t.restart();
    while (Windows(u"."_s) != QStringList{other} && t.elapsed() < 10000) QThread::msleep(50);
    EXPECT_EQ(Windows(u"."_s), QStringList{other}) << "an alert or the forum stays";
    EXPECT_EQ(program.state(), QProcess::Running);
}

}  // namespace
