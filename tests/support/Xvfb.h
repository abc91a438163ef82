#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

// The environment for a program shown on `display`: this process's own, with that display and
// without QT_QPA_PLATFORM (the tests' offscreen platform must not reach the program).
inline QProcessEnvironment ClientEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display);
    // With no session bus, libdbus forks a launcher from the program's D-Bus thread; under
    // AddressSanitizer that child can hang on the allocator's lock, taken by another thread at
    // the fork. An address that fails at once keeps it from trying.
    if (!env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=/nonexistent/kelvaro-test-bus"));
    return env;
}

// A private X server for one test program; -displayfd tells us the display number it took.
// It never resets, so a client that connects just as the previous one left is not refused.
class Xvfb {
  public:
    Xvfb() {
        process_.setProgram(QStringLiteral("Xvfb"));
        process_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset")});
        process_.start();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && !process_.canReadLine()) process_.waitForReadyRead(200);
        display_ = QString::fromLatin1(process_.readLine()).trimmed();
    }
    ~Xvfb() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    QString Display() const {
        return display_.isEmpty() ? QString() : QStringLiteral(":") + display_;
    }

    // Runs xdotool on this display; its standard output, trimmed, or nullopt-like empty text
    // when it failed or took longer than `ms`.
    QString XDoTool(const QStringList& arguments, bool* ok = nullptr, int ms = 20000) const {
        QProcess xdotool;
        xdotool.setProcessEnvironment(ClientEnvironment(Display()));
        xdotool.start(QStringLiteral("xdotool"), arguments);
        const bool finished = xdotool.waitForFinished(ms);
        if (!finished) {
            xdotool.kill();
            xdotool.waitForFinished(1000);
        }
        if (ok != nullptr)
            *ok =
                finished && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
        return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
    }

  private:
    QProcess process_;
    QString display_;
};

}  // namespace testsupport
