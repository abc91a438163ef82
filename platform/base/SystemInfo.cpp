#include "platform/base/SystemInfo.h"

#include <QDir>

namespace rb {

QString MacRoot() {
    const QString root = qEnvironmentVariable("KELVARO_ROOT");
    if (root.isEmpty()) return QStringLiteral("/");
    return QDir::cleanPath(QDir(root).absolutePath());
}

}  // namespace rb
