#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace rb {

// An AppleDouble copy keeps the Finder data of "name" in a companion file "._name" beside it.
// The name whose data the companion `name` would hold ("x" for "._x"); empty for any other name.
QString AppleDoubleSubject(const QString& name);
// The companion's name for the item `name`.
QString AppleDoubleCompanion(const QString& name);

// The Finder-information entry of the AppleDouble file at `path` (at most its 32 bytes);
// nullopt when `path` is no regular AppleDouble file or has no such entry.
std::optional<QByteArray> ReadAppleDoubleFinderInfo(const QString& path);

// The four-character file type from Finder-information bytes: empty when it is all zero,
// nullopt when there are fewer than four bytes.
std::optional<QString> TypeFromFinderInfo(const QByteArray& info);

}  // namespace rb
