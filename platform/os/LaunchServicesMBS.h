#pragma once

#include <QString>

#include "platform/base/FolderItem.h"

namespace rb {

// The application bundle (a folder ending ".app") under MacRoot()/Applications, up to four
// folders deep, whose Contents/Info.plist names `bundleID` as CFBundleIdentifier (ignoring
// case). Shallower bundles win, then name order. nullptr when none matches or `bundleID` is
// empty. `creator` and `name` are accepted for the caller's sake and not used: there is no
// Launch Services database here, only the bundles on disk.
FolderItemPtr LaunchServicesFindApplicationForInfoMBS(const QString& creator,
                                                      const QString& bundleID, const QString& name);

}  // namespace rb
