#pragma once

// The controls of a program under test as its accessibility interface shows them to a screen
// reader: their role, accessible name and place on the screen, read over AT-SPI on a private
// D-Bus session bus, so that a test finds a button by its text rather than by a pixel offset.
#include <sys/stat.h>

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

struct AccessibleControl {
    QString role;   // AT-SPI's role name: "push button", "text", "label", ...
    QString name;   // the accessible name: a button's or label's text
    QRect extents;  // on the screen; empty while the control is not shown
};

// "push button 'Send' at 825,731 95x20", for failure messages.
inline std::string Describe(const AccessibleControl& c) {
    return QStringLiteral("%1 '%2' at %3,%4 %5x%6")
        .arg(c.role, c.name)
        .arg(c.extents.x())
        .arg(c.extents.y())
        .arg(c.extents.width())
        .arg(c.extents.height())
        .toStdString();
}
inline std::string Describe(const QList<AccessibleControl>& controls) {
    std::string text;
    for (const AccessibleControl& c : controls) text += "\n  " + Describe(c);
    return text.empty() ? std::string(" (none)") : text;
}

// A private session bus with the AT-SPI bus of its own (started by D-Bus activation, in a
// runtime folder of its own, so parallel tests never share one). Programs started with
// AddTo's environment register their controls there. Everything ends with the session bus.
class AccessibilityBus {
  public:
    AccessibilityBus() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            error_ = "dbus-daemon is missing";
            return;
        }
        const QString runtime = folder_.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        daemon_.setProcessEnvironment(env);
        daemon_.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"),
             QStringLiteral("--address=unix:path=") + folder_.filePath(QStringLiteral("bus")),
             QStringLiteral("--print-address=1")});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && !daemon_.canReadLine() &&
               daemon_.state() != QProcess::NotRunning)
            daemon_.waitForReadyRead(200);
        session_ = QString::fromLatin1(daemon_.readLine()).trimmed();
        if (session_.isEmpty()) {
            error_ = "dbus-daemon did not start";
            return;
        }
        // Asking for the AT-SPI bus starts it.
        QDBusConnection session = QDBusConnection::connectToBus(session_, Name("session"));
        const QDBusMessage reply =
            session.call(QDBusMessage::createMethodCall(
                             QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                         QDBus::Block, 10000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            error_ = "no AT-SPI bus (at-spi2-core): " + reply.errorMessage().toStdString();
            return;
        }
        bus_ = QDBusConnection::connectToBus(reply.arguments().first().toString(), Name("atspi"));
        if (!bus_->isConnected()) error_ = "the AT-SPI bus does not answer";
    }
    ~AccessibilityBus() {
        if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
        QDBusConnection::disconnectFromBus(Name("session"));
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000)) {
                daemon_.kill();
                daemon_.waitForFinished(5000);
            }
        }
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // A program started with this environment shows its controls on the bus.
    void AddTo(QProcessEnvironment& env) const {
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_);
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    }

    // Every control of the process `pid`, in the order of its accessibility tree; empty while
    // it has not registered.
    QList<AccessibleControl> Controls(qint64 pid) const {
        QList<AccessibleControl> controls;
        const std::optional<QString> app = Connection(pid);
        if (!app) return controls;
        Walk(*app, QStringLiteral("/org/a11y/atspi/accessible/root"), 0, controls);
        return controls;
    }

    // Waits up to `ms` for a shown control of `pid` that `wanted` accepts among all its
    // controls (given the list, it may relate one control to another); that control, or
    // nullopt, with the last controls seen in `seen`.
    std::optional<AccessibleControl> WaitFor(
        qint64 pid,
        const std::function<std::optional<AccessibleControl>(const QList<AccessibleControl>&)>&
            wanted,
        QList<AccessibleControl>* seen = nullptr, int ms = 10000) const {
        QElapsedTimer t;
        t.start();
        QList<AccessibleControl> controls;
        do {
            controls = Controls(pid);
            if (std::optional<AccessibleControl> found = wanted(controls)) return found;
            QThread::msleep(100);
        } while (t.elapsed() < ms);
        if (seen != nullptr) *seen = controls;
        return std::nullopt;
    }

  private:
    QString Name(const char* what) const {
        return QStringLiteral("kelvaro-test-%1-%2").arg(QLatin1String(what)).arg(quintptr(this));
    }

    QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) const {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return bus_->call(message, QDBus::Block, 3000);
    }

    // The connection on the AT-SPI bus that belongs to the process `pid`.
    std::optional<QString> Connection(qint64 pid) const {
        if (!bus_) return std::nullopt;
        const QString dbus = QStringLiteral("org.freedesktop.DBus");
        const QDBusMessage names =
            Call(dbus, QStringLiteral("/org/freedesktop/DBus"), dbus, QStringLiteral("ListNames"));
        for (const QString& name : names.arguments().value(0).toStringList()) {
            if (!name.startsWith(QLatin1Char(':'))) continue;
            const QDBusMessage owner = Call(dbus, QStringLiteral("/org/freedesktop/DBus"), dbus,
                                            QStringLiteral("GetConnectionUnixProcessID"), {name});
            if (owner.type() == QDBusMessage::ReplyMessage &&
                owner.arguments().value(0).toLongLong() == pid)
                return name;
        }
        return std::nullopt;
    }

    void Walk(const QString& app, const QString& path, int depth,
              QList<AccessibleControl>& controls) const {
        if (depth > 20 || controls.size() > 2000) return;
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        AccessibleControl control;
        control.role = Call(app, path, accessible, QStringLiteral("GetRoleName"))
                           .arguments()
                           .value(0)
                           .toString();
        const QDBusMessage name = Call(app, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"), {accessible, QStringLiteral("Name")});
        control.name = name.arguments().value(0).value<QDBusVariant>().variant().toString();
        const QDBusMessage extents = Call(app, path, QStringLiteral("org.a11y.atspi.Component"),
                                          QStringLiteral("GetExtents"), {QVariant::fromValue(0u)});
        if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
            const QDBusArgument box = extents.arguments().first().value<QDBusArgument>();
            int x = 0, y = 0, w = 0, h = 0;
            box.beginStructure();
            box >> x >> y >> w >> h;
            box.endStructure();
            control.extents = QRect(x, y, w, h);
        }
        controls << control;

        const QDBusMessage children = Call(app, path, accessible, QStringLiteral("GetChildren"));
        if (children.type() != QDBusMessage::ReplyMessage || children.arguments().isEmpty()) return;
        const QDBusArgument list = children.arguments().first().value<QDBusArgument>();
        QList<QString> paths;
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath child;
            list.beginStructure();
            list >> service >> child;
            list.endStructure();
            if (service == app) paths << child.path();
        }
        list.endArray();
        for (const QString& child : paths) Walk(app, child, depth + 1, controls);
    }

    QTemporaryDir folder_;
    QProcess daemon_;
    QString session_;
    std::optional<QDBusConnection> bus_;
    std::string error_;
};

}  // namespace testsupport
