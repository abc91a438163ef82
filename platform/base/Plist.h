#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace rb {

// Reads an XML or binary property list. Dictionaries become QVariantMap, arrays QVariantList,
// strings QString, integers qint64 (unsigned ones beyond its range quint64), reals double,
// booleans bool, dates QDateTime, data QByteArray. nullopt when the file cannot be read or
// is not a property list.
std::optional<QVariant> ReadPlistFile(const QString& path);
std::optional<QVariant> ParsePlist(const QByteArray& bytes);

// The string value of `key` in the top-level dictionary of the file; empty when missing.
QString PlistString(const QString& path, const QString& key);

}  // namespace rb
