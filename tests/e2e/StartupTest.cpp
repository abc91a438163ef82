// Starts the real program on a private Xvfb display against a small Mac root, reads its
// trace from standard error and quits it with Ctrl+W.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/TraceReader.h"
#include "support/Xvfb.h"

namespace {

// Creates any missing parent folders first, so a deep path such as System/Library/CoreServices/...
// can be written into the empty temporary root. A failed open records a fatal failure and returns
// from this helper only.
void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The key and value are pasted into the XML unescaped, so neither may hold markup characters.
// ("ProductVersion", "10.8.5") yields a dict with the single entry
// <key>ProductVersion</key><string>10.8.5</string>.
QByteArray PlistWith(const char* key, const char* value) {
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>") +
           key + "</key><string>" + value + "</string></dict></plist>\n";
}

using testsupport::TraceReader;
using testsupport::Xvfb;

TEST(EndToEnd, StartsMeasuresAndQuitsWithCtrlW) {
    // GTEST_SKIP ends the test body here and marks it skipped, not failed, on a machine without
    // either tool on PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    // The program sees this folder as the Mac through KELVARO_ROOT. Its only files are a system
    // version and an App Store bundle, which are what the OS and App Store tests in the trace
    // read.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    WriteFile(root.filePath(QStringLiteral("System/Library/CoreServices/SystemVersion.plist")),
              PlistWith("ProductVersion", "10.8.5"));
    WriteFile(root.filePath(QStringLiteral("Applications/App Store.app/Contents/Info.plist")),
              PlistWith("CFBundleIdentifier", "com.apple.appstore"));

    Xvfb xvfb;
    // An empty display name means the server could not be started, so nothing below could connect.
    ASSERT_FALSE(xvfb.Display().isEmpty()) << "Xvfb did not start";

    QProcess app;
    // Aims the program at the private display rather than whatever display the test runner has.
    QProcessEnvironment env = testsupport::ClientEnvironment(xvfb.Display());
    env.insert(QStringLiteral("KELVARO_ROOT"), root.path());
    app.setProcessEnvironment(env);
    // KELVARO_EXECUTABLE must be defined at build time as a string literal, since QStringLiteral
    // needs one.
    app.start(QStringLiteral(KELVARO_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    // Collects the program's standard error, where its trace lines appear.
    TraceReader trace(app);
    // The last line the program writes when its main window has opened; on timeout the trace
    // collected so far is printed.
    ASSERT_TRUE(trace.WaitFor(QStringLiteral("MainWindow.Open 2"), 30000)) << trace.Text();
    const QStringList lines = trace.Lines();

    const QStringList expectedOrder = {
        QStringLiteral("App.Open 1"),          QStringLiteral("App.Open 2"),
        QStringLiteral("App.Open 3"),          QStringLiteral("App.InitUpdate 1"),
        QStringLiteral("App.InitUpdate 5"),    QStringLiteral("App.Open 4"),
        QStringLiteral("MainWindow.Open 1"),   QStringLiteral("MainWindow.Test 1"),
        QStringLiteral("MainWindow.TestOS 1"), QStringLiteral("MainWindow.TestAppStore 2"),
        QStringLiteral("MainWindow.Test 2"),   QStringLiteral("MainWindow.Open 2")};
    // Starting at -1 makes the first search begin at index 0. Each later search starts just past
    // the previous match, so lines must appear in this order with anything between them. If
    // "App.Open 2" is at index 3, the next search starts at 4. A missing line gives -1, which
    // fails ASSERT_GT.
    qsizetype at = -1;
    for (const QString& want : expectedOrder) {
        const qsizetype found = lines.indexOf(want, at + 1);
        ASSERT_GT(found, at) << "missing or out of order: " << want.toStdString() << "\n"
                             << lines.join(u'\n').toStdString();
        at = found;
    }
    // 10.8.5 is green: the red-only line must not be there.
    EXPECT_FALSE(lines.contains(QStringLiteral("MainWindow.TestOS 2")));

    // xdotool waits for a visible window whose title is exactly Kelvaro, focuses it and waits for
    // the focus, then sends Ctrl+W with any held modifiers released.
    QProcess xdotool;
    xdotool.setProcessEnvironment(testsupport::ClientEnvironment(xvfb.Display()));
    xdotool.start(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--name"), QStringLiteral("^Kelvaro$"), QStringLiteral("windowfocus"),
         QStringLiteral("--sync"), QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
         QStringLiteral("ctrl+w")});
    ASSERT_TRUE(xdotool.waitForFinished(20000));

    // Quitting on Ctrl+W must be an ordinary exit with code 0, not a crash.
    ASSERT_TRUE(app.waitForFinished(20000)) << "Kelvaro did not quit on Ctrl+W";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

}  // namespace

namespace {

// Linux's /proc maps list every file mapped into the process, so a substring match tells whether a
// library is loaded. An unreadable file gives false.
bool MapsContain(qint64 pid, const char* library) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// "Fehler melden" in the real program: the web engine is opened only then, from the bundle, and
// the forum window starts loading the thread.
TEST(EndToEnd, ForumButtonOpensTheEngineAndLoadsTheThread) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    Xvfb xvfb;
    ASSERT_FALSE(xvfb.Display().isEmpty()) << "Xvfb did not start";

    QProcess app;
    app.setProcessEnvironment(testsupport::ClientEnvironment(xvfb.Display()));
    app.start(QStringLiteral(KELVARO_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    TraceReader trace(app);
    ASSERT_TRUE(trace.WaitFor(QStringLiteral("MainWindow.Open 2"), 30000)) << trace.Text();
    // Before the click the web engine library must not be mapped yet.
    EXPECT_FALSE(MapsContain(app.processId(), "libQt6WebEngineCore"));

    // The button lies at 426,437 (187 x 20) in the content, below a menu bar of about 19 px.
    QProcess xdotool;
    // %1 refers to the window that search found. 519 is 426 + 187 / 2 rounded down, and 466 is 437
    // + 20 / 2 + 19 for the menu bar: the button's centre in window coordinates.
    xdotool.setProcessEnvironment(testsupport::ClientEnvironment(xvfb.Display()));
    xdotool.start(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--name"), QStringLiteral("^Kelvaro$"), QStringLiteral("mousemove"),
         QStringLiteral("--window"), QStringLiteral("%1"), QStringLiteral("519"),
         QStringLiteral("466"), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(xdotool.waitForFinished(20000));

    const QString begin = QStringLiteral(
        "ForumFenster.web.DocumentBegin: "
        "https://www.brisanthe.example/forum/kelvaro-mavericks-check");
    // Up to 60 s, since loading the engine and starting the page can be slow under Xvfb.
    EXPECT_TRUE(trace.WaitFor(begin, 60000)) << trace.Text();
    // Now the engine library must be mapped, proving it was loaded by the click.
    EXPECT_TRUE(MapsContain(app.processId(), "libQt6WebEngineCore"));
    // The load's message box is modal; the test ends the program without it.
    app.kill();
    // Waits so the killed process is reaped before the QProcess and the display go away.
    app.waitForFinished(10000);
}

}  // namespace
