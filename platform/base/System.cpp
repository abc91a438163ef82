#include "platform/base/System.h"

#include <syslog.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/base/Services.h"

namespace rb::System {

namespace {

void OpenLogOnce() {
    static const QByteArray ident = [] {
        QString name = QCoreApplication::applicationName();
        if (name.isEmpty()) name = QStringLiteral("Kelvaro");
        return name.toUtf8();
    }();
    static bool opened = false;
    if (!opened) {
        // openlog keeps the pointer, so ident must outlive the process's logging.
        openlog(ident.constData(), LOG_PERROR | LOG_PID, LOG_USER);
        opened = true;
    }
}

}  // namespace

void DebugLog(const QString& text) {
    if (LogSink* sink = CurrentServices().log) {
        sink->Write(text);
        return;
    }
    OpenLogOnce();
    syslog(LOG_NOTICE, "%s", text.toUtf8().constData());
}

}  // namespace rb::System
