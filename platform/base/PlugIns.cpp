/*
 * Finds plug-ins in the main bundle's PlugIns folder and loads them with QPluginLoader, passing
 * back the loader's error text when loading fails.
 */
#include "platform/base/PlugIns.h"

#include <QPluginLoader>

#include "platform/base/MainBundle.h"

namespace rb {

QString BundlePlugInPath(const QString& fileName) {
    return MainBundlePath(QStringLiteral("PlugIns/") + fileName);
}

QObject* OpenBundlePlugIn(const QString& fileName, QString* error) {
    QPluginLoader loader(BundlePlugInPath(fileName));
    QObject* root = loader.instance();
    if (root == nullptr && error != nullptr) *error = loader.errorString();
    return root;
}

}  // namespace rb
