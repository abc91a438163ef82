#include "platform/base/PlugIns.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include "platform/base/FolderItem.h"

namespace rb {

QString BundlePlugInPath(const QString& fileName) {
    const QFileInfo exe(ExecutablePath());
    return QDir::cleanPath(exe.absolutePath() + QStringLiteral("/../PlugIns/") + fileName);
}

QObject* OpenBundlePlugIn(const QString& fileName, QString* error) {
    QPluginLoader loader(BundlePlugInPath(fileName));
    QObject* root = loader.instance();
    if (root == nullptr && error != nullptr) *error = loader.errorString();
    return root;
}

}  // namespace rb
