#include "platform/os/Gestalt.h"

#include <QDir>
#include <QStringList>

#include "platform/base/Plist.h"
#include "platform/base/SystemInfo.h"

namespace rb {

QString MacProductVersion() {
    const QString path =
        QDir(MacRoot()).filePath(QStringLiteral("System/Library/CoreServices/SystemVersion.plist"));
    return PlistString(path, QStringLiteral("ProductVersion"));
}

}  // namespace rb

namespace rb::System {

bool Gestalt(const QString& selector, qint32& value) {
    qsizetype part = -1;
    if (selector == QLatin1String("sys1"))
        part = 0;
    else if (selector == QLatin1String("sys2"))
        part = 1;
    else if (selector == QLatin1String("sys3"))
        part = 2;
    else
        return false;

    // The file is outside data and may be large: no copy of the parts not asked for.
    const QString version = MacProductVersion();
    QStringView text;
    for (const QStringView piece : QStringView(version).tokenize(u'.')) {
        if (part-- == 0) {
            text = piece;
            break;
        }
    }
    // Plain digits only: no sign, no blanks, and short enough for an Int32.
    if (text.isEmpty() || text.size() > 9) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    value = text.toInt();
    return true;
}

}  // namespace rb::System
