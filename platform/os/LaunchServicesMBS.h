#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/base/FolderItem.h"

namespace rb {

// Entries the bundle search looks at before it gives up.
inline constexpr qint64 kMaxLaunchServicesEntries = 20000;

// The application bundle (a folder ending ".app") under MacRoot()/Applications, up to four
// folders deep, whose Contents/Info.plist names `bundleID` as CFBundleIdentifier (ignoring
// case). Shallower bundles win, then name order. nullptr when none matches, `bundleID` is
// empty, or the search has looked at kMaxLaunchServicesEntries entries without a match. The
// search stays inside the Applications folder, which must lie in the Mac volume: links whose
// target (or whose bundle's Info.plist) resolves elsewhere are not followed, and each folder
// and Info.plist is read once however many links lead to it. `creator` and `name` are accepted for
// the caller's sake and not used: there is no Launch Services database here, only the bundles on
// disk.
FolderItemPtr LaunchServicesFindApplicationForInfoMBS(const QString& creator,
                                                      const QString& bundleID, const QString& name);

}  // namespace rb
