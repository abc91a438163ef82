#include "platform/base/Plist.h"

#include <plist/plist.h>

#include <QDateTime>
#include <QFile>
#include <cstdlib>
#include <limits>
#include <memory>

namespace rb {

namespace {

// Property lists from outside may nest without bound; deeper ones are refused.
constexpr int kMaxDepth = 64;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

std::optional<QVariant> Convert(plist_t node, int depth);

QString TakeString(char* s) {
    QString out = s ? QString::fromUtf8(s) : QString();
    std::free(s);
    return out;
}

std::optional<QVariant> ConvertDict(plist_t node, int depth) {
    QVariantMap map;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    if (!it) return QVariant(map);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        if (!value) {
            std::free(key);
            break;
        }
        const QString k = TakeString(key);
        auto v = Convert(value, depth + 1);
        if (!v) {
            std::free(it);
            return std::nullopt;
        }
        map.insert(k, *v);
    }
    std::free(it);
    return QVariant(map);
}

std::optional<QVariant> Convert(plist_t node, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_DICT:
            return ConvertDict(node, depth);
        case PLIST_ARRAY: {
            QVariantList list;
            const uint32_t n = plist_array_get_size(node);
            for (uint32_t i = 0; i < n; ++i) {
                auto v = Convert(plist_array_get_item(node, i), depth + 1);
                if (!v) return std::nullopt;
                list << *v;
            }
            return QVariant(list);
        }
        case PLIST_STRING: {
            char* s = nullptr;
            plist_get_string_val(node, &s);
            return QVariant(TakeString(s));
        }
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return QVariant(b != 0);
        }
        case PLIST_UINT: {
            // libplist keeps integers unsigned; a negative value reads back as its two's
            // complement.
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return QVariant(static_cast<qint64>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return QVariant(d);
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // Property-list dates count from 2001-01-01.
            const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
            return QVariant(epoch.addMSecs(qint64(sec) * 1000 + usec / 1000));
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t len = 0;
            plist_get_data_val(node, &bytes, &len);
            QByteArray data(bytes, static_cast<qsizetype>(len));
            std::free(bytes);
            return QVariant(data);
        }
        case PLIST_KEY: {
            char* s = nullptr;
            plist_get_key_val(node, &s);
            return QVariant(TakeString(s));
        }
        default:
            return QVariant();
    }
}

}  // namespace

std::optional<QVariant> ParsePlist(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    PlistPtr owner(root);
    return Convert(root, 0);
}

std::optional<QVariant> ReadPlistFile(const QString& path) {
    QFile file(path);
    // Property lists of interest are small; a huge file is not one.
    constexpr qint64 kMaxSize = 16 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSize) return std::nullopt;
    return ParsePlist(file.readAll());
}

QString PlistString(const QString& path, const QString& key) {
    const auto root = ReadPlistFile(path);
    if (!root) return {};
    const QVariant v = root->toMap().value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

}  // namespace rb
