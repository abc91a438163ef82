#pragma once

#include <QString>

#include "platform/base/FolderItem.h"

// The program runs as a Mac bundle: Kelvaro.app/Contents/MacOS/<executable>, with Info.plist,
// Resources/ and PlugIns/ beside MacOS/ in Contents/. This is the one place that knows that
// layout; everything else asks here.
namespace rb {

// Path of the running executable (Services::executablePath); inside a bundle that is
// Contents/MacOS/<name>.
QString ExecutablePath();

// The path of `name` ("Info.plist", "Resources", "PlugIns") in the running executable's
// Contents folder (ExecutablePath()); empty when the executable is unknown. Need not exist.
QString MainBundlePath(const QString& name);
// The same as an item, reached from the executable's item through its folder's folder. Raises
// NilObjectException where a step is missing (no executable, or one at the root).
FolderItemPtr MainBundleItem(const QString& name);

}  // namespace rb
