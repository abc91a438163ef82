/*
 * Finds bundle parts from the executable's path, where the path installed in the services wins
 * over Qt's application path. Both lookups step from the executable's folder to its parent.
 */
#include "platform/base/MainBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/base/RuntimeException.h"
#include "platform/base/Services.h"

namespace rb {

QString ExecutablePath() {
    const QString& installed = CurrentServices().executablePath;
    return installed.isEmpty() ? QCoreApplication::applicationFilePath() : installed;
}

QString MainBundlePath(const QString& name) {
    const QString exe = ExecutablePath();
    if (exe.isEmpty()) return {};
    return QDir::cleanPath(QFileInfo(exe).absolutePath() + QStringLiteral("/../") + name);
}

// Child returns nullptr unless the Contents folder exists as a folder, while MainBundlePath gives
// a path either way.
FolderItemPtr MainBundleItem(const QString& name) {
    const QString exe = ExecutablePath();
    const FolderItemPtr executable = exe.isEmpty() ? nullptr : FolderItem::Make(exe);
    const FolderItemPtr macos = Deref(executable).Parent();
    const FolderItemPtr contents = Deref(macos).Parent();
    return Deref(contents).Child(name);
}

}  // namespace rb
