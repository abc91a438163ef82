#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace rb {

// Property lists read from files (Info.plist, SystemVersion.plist) are small; a larger file
// is not one.
inline constexpr qint64 kMaxPlistFileBytes = 1024 * 1024;

// Reads an XML or binary property list. Dictionaries become QVariantMap, arrays QVariantList,
// strings QString, integers qint64 (unsigned ones beyond its range quint64), reals double,
// booleans bool, dates QDateTime, data QByteArray. nullopt when the file cannot be read or
// is not a property list. Lists from outside are checked before parsing: values nested more
// than 64 deep, a binary list whose structure is broken (offsets or references out of range,
// cycles) or that expands through shared references beyond 262,144 values or 32 MiB are
// refused. Files are read only when they are regular files of at most `maxBytes`.
std::optional<QVariant> ReadPlistFile(const QString& path, qint64 maxBytes = kMaxPlistFileBytes);
std::optional<QVariant> ParsePlist(const QByteArray& bytes);

// The string value of `key` in the top-level dictionary of the file; empty when missing or
// the file is refused by ReadPlistFile.
QString PlistString(const QString& path, const QString& key, qint64 maxBytes = kMaxPlistFileBytes);

}  // namespace rb
