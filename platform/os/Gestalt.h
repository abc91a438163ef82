#pragma once

#include <QString>
#include <QtGlobal>

namespace rb {

// ProductVersion of MacRoot()/System/Library/CoreServices/SystemVersion.plist (XML or binary),
// such as "10.6.8"; empty when the file or the key is missing.
QString MacProductVersion();

}  // namespace rb

namespace rb::System {

// Answers the selectors "sys1", "sys2" and "sys3" with the major, minor and bug-fix parts of
// MacProductVersion(). Returns false and leaves `value` unchanged for any other selector and
// when that part is missing or not a number.
bool Gestalt(const QString& selector, qint32& value);

}  // namespace rb::System
