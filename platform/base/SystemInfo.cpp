/*
 * Resolves the folder that stands for the Mac's root from the services, then the environment, else
 * "/", made absolute and cleaned.
 */
#include "platform/base/SystemInfo.h"

#include <QDir>

#include "platform/base/Services.h"

namespace rb {

QString MacRoot() {
    QString root = CurrentServices().macRoot;
    if (root.isEmpty()) root = qEnvironmentVariable("KELVARO_ROOT");
    if (root.isEmpty()) return QStringLiteral("/");
    return QDir::cleanPath(QDir(root).absolutePath());
}

}  // namespace rb
