/*
 * Keeps entries in insertion order in entries_, with index_ mapping each key's normal form to its
 * position there; every lookup goes through Normal, so two keys are the same key when their normal
 * forms match.
 */
#include "platform/base/Dictionary.h"

#include "platform/base/RuntimeException.h"

namespace rb {

// Strings are case-folded and all listed numeric types become a double with 17 significant digits,
// so "Key" matches "KEY" and int 1 matches double 1.0 ("n:1"), while the prefix keeps string "1"
// ("s:1") apart from number 1.
QString Dictionary::Normal(const QVariant& key) {
    switch (key.typeId()) {
        case QMetaType::QString:
            return QLatin1String("s:") + key.toString().toCaseFolded();
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            return QLatin1String("n:") + QString::number(key.toDouble(), 'g', 17);
        case QMetaType::Bool:
            return key.toBool() ? QStringLiteral("b:1") : QStringLiteral("b:0");
        default:
            break;
    }
    if (!key.isValid()) return QStringLiteral("nil");
    // Other kinds compare by type name and text; one that cannot convert to text throws.
    if (!key.canConvert<QString>())
        throw UnsupportedOperationException(QStringLiteral("This kind of key cannot be compared"));
    return QString::fromLatin1(key.typeName()) + QLatin1Char(':') + key.toString();
}

bool Dictionary::HasKey(const QVariant& key) const {
    return index_.contains(Normal(key));
}

QVariant Dictionary::Value(const QVariant& key) const {
    auto it = index_.constFind(Normal(key));
    if (it == index_.constEnd()) throw KeyNotFoundException();
    return entries_[static_cast<size_t>(*it)].value;
}

QVariant Dictionary::Lookup(const QVariant& key, const QVariant& fallback) const {
    auto it = index_.constFind(Normal(key));
    return it == index_.constEnd() ? fallback : entries_[static_cast<size_t>(*it)].value;
}

void Dictionary::SetValue(const QVariant& key, const QVariant& value) {
    const QString normal = Normal(key);
    auto it = index_.constFind(normal);
    // For an existing key only the value changes; the key first given and its position stay.
    if (it != index_.constEnd()) {
        entries_[static_cast<size_t>(*it)].value = value;
        return;
    }
    index_.insert(normal, static_cast<qsizetype>(entries_.size()));
    entries_.push_back({key, value});
}

void Dictionary::Remove(const QVariant& key) {
    auto it = index_.find(Normal(key));
    if (it == index_.end()) throw KeyNotFoundException();
    const qsizetype at = *it;
    index_.erase(it);
    entries_.erase(entries_.begin() + at);
    // Positions after the removed entry move down one to match entries_: with a, b, c at 0, 1, 2,
    // removing b puts c at 1.
    for (auto& position : index_)
        if (position > at) --position;
}

void Dictionary::Clear() {
    index_.clear();
    entries_.clear();
}

std::vector<QVariant> Dictionary::Keys() const {
    std::vector<QVariant> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) keys.push_back(e.key);
    return keys;
}

}  // namespace rb
