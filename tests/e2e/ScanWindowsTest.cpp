// Starts the real program on a private Xvfb display against a small Mac root, presses a scan
// button of the main window, waits for the scan to judge its one candidate (or, on a volume
// without applications, for the scan's end) and closes the scan window with Ctrl+W, then the
// program with Ctrl+W.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "support/MacFixtures.h"
#include "support/TraceReader.h"
#include "support/Xvfb.h"

namespace {

using fixtures::Arch;
using fixtures::MachOType;

using testsupport::TraceReader;
using testsupport::Xvfb;

class ScanWindowEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "file"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        ASSERT_TRUE(root_.isValid() && bin_.isValid());
        ASSERT_TRUE(fixtures::WriteFile(
            root_.filePath(QStringLiteral("System/Library/CoreServices/SystemVersion.plist")),
            fixtures::InfoPlist({{QStringLiteral("ProductVersion"), QStringLiteral("10.8.5")}})));
        // The real tool behind a wrapper that notes each path it is asked about.
        calls_ = bin_.filePath(QStringLiteral("calls"));
        const QString wrapper = bin_.filePath(QStringLiteral("file"));
        ASSERT_TRUE(fixtures::WriteFile(
            wrapper, QStringLiteral("#!/bin/sh\nfor a; do last=\"$a\"; done\n"
                                    "printf '%s\\n' \"$last\" >> '%1'\nexec '%2' \"$@\"\n")
                         .arg(calls_, QStandardPaths::findExecutable(QStringLiteral("file")))
                         .toUtf8()));
        QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Root(const QString& relative) const { return root_.filePath(relative); }

    // xdotool against the private display; true when it exits with 0.
    bool Xdo(const QStringList& args, int ms = 20000) {
        bool ok = false;
        xvfb_->XDoTool(args, &ok, ms);
        return ok;
    }

    bool WindowShown(const QString& pattern) {
        return Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), pattern});
    }

    // Waits until the tool has been run on a path ending in `suffix`.
    bool WaitUntilCalled(const QString& suffix, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QFile f(calls_);
            if (f.open(QIODevice::ReadOnly)) {
                const QStringList paths = QString::fromUtf8(f.readAll()).split(u'\n');
                for (const QString& path : paths)
                    if (path.endsWith(suffix)) return true;
            }
            app_.waitForFinished(50);  // also notices an early end
            if (app_.state() == QProcess::NotRunning) return false;
        }
        return false;
    }

    // The darkest grey (0 black, 1 white) of the window whose title matches `pattern`, in the
    // rectangle of its content at (x, y), w x h; nullopt when no picture could be taken.
    std::optional<double> Darkest(const QString& pattern, int x, int y, int w, int h) {
        const QString id =
            xvfb_->XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), pattern});
        if (id.isEmpty() || id.contains(u'\n')) return std::nullopt;
        QProcess import;
        import.setProcessEnvironment(testsupport::ClientEnvironment(xvfb_->Display()));
        // The menu bar (19 pixels) lies above the content.
        import.start(
            QStringLiteral("import"),
            {QStringLiteral("-window"), id, QStringLiteral("-crop"),
             QStringLiteral("%1x%2+%3+%4").arg(w).arg(h).arg(x).arg(y + 19),
             QStringLiteral("-colorspace"), QStringLiteral("gray"), QStringLiteral("-format"),
             QStringLiteral("%[fx:minima]"), QStringLiteral("info:")});
        if (!import.waitForFinished(10000) || import.exitCode() != 0) return std::nullopt;
        bool ok = false;
        const double darkest = QString::fromUtf8(import.readAllStandardOutput()).toDouble(&ok);
        return ok ? std::optional<double>(darkest) : std::nullopt;
    }

    // Presses the scan button at (x, y) of the main window's content, waits for the scan
    // window (its title matching `pattern`) and for the tool to judge the executable whose
    // path ends in `executable`, then closes both windows with Ctrl+W.
    void Run(int x, int y, const QString& pattern, const QString& executable) {
        Run(
            x, y, pattern, [this, executable] { return WaitUntilCalled(executable, 30000); },
            "the scan did not judge its candidate");
    }

    // As above, with `done` telling when the scan has got as far as the test wants.
    void Run(int x, int y, const QString& pattern, const std::function<bool()>& done,
             const char* notDone) {
        xvfb_ = std::make_unique<Xvfb>();
        ASSERT_FALSE(xvfb_->Display().isEmpty()) << "Xvfb did not start";
        QProcessEnvironment env = testsupport::ClientEnvironment(xvfb_->Display());
        env.insert(QStringLiteral("KELVARO_ROOT"), root_.path());
        env.insert(QStringLiteral("PATH"),
                   bin_.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        app_.setProcessEnvironment(env);
        app_.start(QStringLiteral(KELVARO_EXECUTABLE), {});
        ASSERT_TRUE(app_.waitForStarted(10000));
        TraceReader trace(app_);
        ASSERT_TRUE(trace.WaitFor(QStringLiteral("MainWindow.Open 2"), 30000)) << trace.Text();

        // The menu bar (19 pixels) lies above the content.
        ASSERT_TRUE(Xdo({QStringLiteral("search"), QStringLiteral("--sync"),
                         QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QStringLiteral("^Kelvaro$"), QStringLiteral("mousemove"),
                         QStringLiteral("--window"), QStringLiteral("%1"), QString::number(x),
                         QString::number(y + 19), QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(Xdo({QStringLiteral("search"), QStringLiteral("--sync"),
                         QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern}))
            << "the scan window did not open";
        ASSERT_TRUE(done()) << notDone;

        // The window is gone before the key's release reaches it, so xdotool's status says
        // nothing; the window's absence does.
        Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             pattern, QStringLiteral("windowfocus"), QStringLiteral("--sync"),
             QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+w")});
        QElapsedTimer t;
        t.start();
        while (WindowShown(pattern) && t.elapsed() < 20000) app_.waitForFinished(100);
        EXPECT_FALSE(WindowShown(pattern)) << "Ctrl+W did not close the scan window";
        EXPECT_EQ(app_.state(), QProcess::Running) << "closing the scan window ended the program";

        // Without a window manager nothing activates the main window again: a click on an
        // empty spot of it does, once Qt has seen it, so the keys are sent until it quits.
        for (int attempt = 0; attempt < 10 && app_.state() != QProcess::NotRunning; ++attempt) {
            Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), QStringLiteral("^Kelvaro$"), QStringLiteral("mousemove"),
                 QStringLiteral("--window"), QStringLiteral("%1"), QStringLiteral("630"),
                 QStringLiteral("489"), QStringLiteral("click"), QStringLiteral("1"),
                 QStringLiteral("windowfocus"), QStringLiteral("--sync"), QStringLiteral("key"),
                 QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+w")});
            app_.waitForFinished(2000);
        }
        ASSERT_EQ(app_.state(), QProcess::NotRunning) << "Kelvaro did not quit on Ctrl+W";
        EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app_.exitCode(), 0);
    }

    void TearDown() override {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();  // never SIGTERM: that is the crash reporter's
            app_.waitForFinished(5000);
        }
    }

    QTemporaryDir root_;
    QTemporaryDir bin_;
    QString calls_;
    std::unique_ptr<Xvfb> xvfb_;
    QProcess app_;
};

TEST_F(ScanWindowEndToEnd, ApplicationScanOpensJudgesAndClosesWithCtrlW) {
    const QString app = Root(QStringLiteral("Applications/Old Times.app"));
    ASSERT_TRUE(fixtures::MakeBundle(app, QStringLiteral("example.old"),
                                     fixtures::ThinMachO(Arch::Ppc, MachOType::Executable)));
    // "PPC-Programme suchen": 42,437 187x20.
    Run(135, 447, QStringLiteral("^Installierte Power-PC-Programme\\.$"),
        QStringLiteral("/Old Times.app/Contents/MacOS/Old Times"));
}

// What KELVARO_ROOT=/ is on most Linux machines: no Applications folder and no application
// anywhere. The scan ends (the bar goes, the message shows) without running the tool.
TEST_F(ScanWindowEndToEnd, ApplicationScanEndsOnAVolumeWithoutApplications) {
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "import (ImageMagick) is needed to see the message";
    const QString pattern = QStringLiteral("^Installierte Power-PC-Programme\\.$");
    const auto messageShown = [this, &pattern] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && app_.state() == QProcess::Running) {
            // The message's black letters over the empty list (its first line's left part).
            if (const auto darkest = Darkest(pattern, 42, 141, 300, 36); darkest && *darkest < 0.3)
                return true;
            app_.waitForFinished(200);
        }
        return false;
    };
    Run(135, 447, pattern, messageShown, "the scan did not end with its message");
    EXPECT_FALSE(QFile::exists(calls_)) << "the tool ran on a volume without applications";
}

TEST_F(ScanWindowEndToEnd, ExtensionScanOpensJudgesAndClosesWithCtrlW) {
    const QString kext = Root(QStringLiteral("System/Library/Extensions/Old.kext"));
    ASSERT_TRUE(fixtures::MakeBundle(kext, QStringLiteral("example.old.driver"),
                                     fixtures::ThinMachO(Arch::Ppc, MachOType::KextBundle)));
    // "Extensions suchen": 241,437 173x20.
    Run(327, 447, QStringLiteral("^Systemerweiterungen$"),
        QStringLiteral("/Old.kext/Contents/MacOS/Old"));
}

}  // namespace
