#pragma once

#include <QObject>
#include <QString>

namespace rb {

// Where the bundle's plug-in `fileName` lives: Contents/PlugIns, beside the executable's folder.
QString BundlePlugInPath(const QString& fileName);

// The root object of the bundle's plug-in `fileName`, opened on the first call; Qt keeps a
// loaded plug-in until the process ends. nullptr, with `error` set when given, when it cannot
// be opened.
QObject* OpenBundlePlugIn(const QString& fileName, QString* error = nullptr);

}  // namespace rb
