#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace rb {

// Key/value pairs with the framework's key comparison: text keys match ignoring case,
// numbers match by value whatever their type (1 and 1.0 are one key), and text never
// matches a number. Other keys match when their type and value are equal.
class Dictionary {
  public:
    bool HasKey(const QVariant& key) const;
    // The value stored under `key`; KeyNotFoundException when there is none.
    QVariant Value(const QVariant& key) const;
    // The value stored under `key`, or `fallback`.
    QVariant Lookup(const QVariant& key, const QVariant& fallback) const;
    // Stores `value` under `key`; an existing entry keeps its key as first given.
    void SetValue(const QVariant& key, const QVariant& value);
    // KeyNotFoundException when there is no entry for `key`.
    void Remove(const QVariant& key);
    void Clear();
    int Count() const { return static_cast<int>(entries_.size()); }
    // The keys as they were first given, in the order they were added.
    std::vector<QVariant> Keys() const;

  private:
    struct Entry {
        QVariant key;
        QVariant value;
    };
    static QString Normal(const QVariant& key);

    QHash<QString, qsizetype> index_;  // normal form -> position in entries_
    std::vector<Entry> entries_;
};

}  // namespace rb
