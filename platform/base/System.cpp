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

// Line and paragraph separators and the C0 and C1 controls, which could end an entry early or
// rewrite what a terminal shows.
bool NeedsEscape(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

QString OneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (!NeedsEscape(c)) {
            out += qc;
        } else if (c == u'\n') {
            out += QLatin1String("\\n");
        } else if (c == u'\r') {
            out += QLatin1String("\\r");
        } else if (c == u'\t') {
            out += QLatin1String("\\t");
        } else {
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

}  // namespace

void DebugLog(const QString& text) {
    const QString line = OneLine(text);
    if (LogSink* sink = CurrentServices().log) {
        sink->Write(line);
        return;
    }
    OpenLogOnce();
    syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

QString _GetLocalizedString(const QString& /*key*/, const QString& defaultText,
                            const QString& /*language*/) {
    return defaultText;
}

}  // namespace rb::System
