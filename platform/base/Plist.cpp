#include "platform/base/Plist.h"

#include <plist/plist.h>

#include <QDateTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/base/RegularFile.h"

namespace rb {

namespace {

// Property lists from outside may nest without bound; deeper ones are refused.
constexpr int kMaxDepth = 64;
// A binary list may reference one object many times and libplist copies it each time: what a
// list expands to is bounded in values and in bytes of strings and data. Real lists stay far
// below either bound.
constexpr quint64 kMaxExpandedValues = 1 << 18;
constexpr quint64 kMaxExpandedBytes = 32 << 20;

quint64 ReadBigEndian(const uchar* p, int bytes) {
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Checks a binary property list before libplist parses it, which trusts the structure: the
// trailer and offset table, every object's extent, references in range, dictionary keys being
// strings, strings free of NUL characters, no cycle, the nesting depth and the expanded size.
// Linear in the input.
class BinaryPlistCheck {
  public:
    explicit BinaryPlistCheck(const QByteArray& bytes)
        : data_(reinterpret_cast<const uchar*>(bytes.constData())),
          size_(static_cast<quint64>(bytes.size())) {}

    bool Passes() {
        constexpr quint64 kHeader = 8, kTrailer = 32;
        if (size_ < kHeader + 1 + kTrailer || std::memcmp(data_, "bplist00", kHeader) != 0)
            return false;
        const uchar* trailer = data_ + size_ - kTrailer;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        const quint64 count = ReadBigEndian(trailer + 8, 8);
        const quint64 root = ReadBigEndian(trailer + 16, 8);
        tableOffset_ = ReadBigEndian(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
        if (count == 0 || count > kMaxExpandedValues || root >= count) return false;
        const quint64 tableEnd = size_ - kTrailer;
        if (tableOffset_ <= kHeader || tableOffset_ > tableEnd ||
            count > (tableEnd - tableOffset_) / offsetSize_)
            return false;
        objects_.resize(count);
        for (quint64 i = 0; i < count; ++i) {
            const quint64 offset =
                ReadBigEndian(data_ + tableOffset_ + i * offsetSize_, offsetSize_);
            if (offset < kHeader || offset >= tableOffset_ || !Scan(offset, objects_[i]))
                return false;
        }
        for (const Object& o : objects_)
            if (!RefsInRange(o)) return false;
        return Walk(root);
    }

  private:
    struct Object {
        quint64 refsAt = 0;  // offset of the references of an array or dictionary
        quint64 refs = 0;    // how many: elements, or keys plus values
        quint64 payload = 0;
        bool container = false;
        bool dict = false;
        bool string = false;
        // Filled by Walk.
        uchar state = 0;  // 0 unseen, 1 on the path, 2 done
        quint64 values = 0;
        quint64 bytes = 0;
        quint64 height = 0;  // levels from this object down to its deepest leaf
    };

    // The size field after a marker whose low nibble is 0xF: an integer object of 1 to 8 bytes.
    bool ReadCount(quint64& at, quint64& count) const {
        if (at >= tableOffset_) return false;
        const uchar marker = data_[at++];
        if ((marker >> 4) != 0x1 || (marker & 0xF) > 3) return false;
        const int bytes = 1 << (marker & 0xF);
        if (tableOffset_ - at < static_cast<quint64>(bytes)) return false;
        count = ReadBigEndian(data_ + at, bytes);
        at += bytes;
        return true;
    }

    bool Scan(quint64 at, Object& o) const {
        const uchar marker = data_[at++];
        const int low = marker & 0xF;
        quint64 unit = 0;  // bytes per counted element
        quint64 count = 0;
        switch (marker >> 4) {
            case 0x0:  // booleans only
                return low == 0x8 || low == 0x9;
            case 0x1:  // integer of 1 to 16 bytes
                if (low > 4) return false;
                count = quint64(1) << low;
                unit = 1;
                break;
            case 0x2:  // real of 4 or 8 bytes
                if (low != 2 && low != 3) return false;
                count = quint64(1) << low;
                unit = 1;
                break;
            case 0x3:  // date
                if (low != 3) return false;
                count = 8;
                unit = 1;
                break;
            case 0x4:  // data
            case 0x5:  // ASCII string
            case 0x6:  // UTF-16 string
            case 0xA:  // array
            case 0xD:  // dictionary
                count = low;
                if (low == 0xF && !ReadCount(at, count)) return false;
                switch (marker >> 4) {
                    case 0x6:
                        unit = 2;
                        break;
                    case 0xA:
                        unit = refSize_;
                        break;
                    case 0xD:
                        unit = 2 * refSize_;
                        break;
                    default:
                        unit = 1;
                        break;
                }
                break;
            case 0x8:  // UID of 1, 2, 4 or 8 bytes
                if (low != 0 && low != 1 && low != 3 && low != 7) return false;
                count = low + 1;
                unit = 1;
                break;
            default:
                return false;
        }
        if (count > (tableOffset_ - at) / unit) return false;
        const int type = marker >> 4;
        // libplist aborts on a string holding a NUL character.
        if (type == 0x5 && std::memchr(data_ + at, 0, count) != nullptr) return false;
        if (type == 0x6)
            for (quint64 i = 0; i < count; ++i)
                if (data_[at + 2 * i] == 0 && data_[at + 2 * i + 1] == 0) return false;
        o.container = type == 0xA || type == 0xD;
        o.dict = type == 0xD;
        o.string = type == 0x5 || type == 0x6;
        if (o.container) {
            o.refsAt = at;
            o.refs = o.dict ? 2 * count : count;
        } else {
            o.payload = count * unit;
        }
        return true;
    }

    quint64 Ref(const Object& o, quint64 i) const {
        return ReadBigEndian(data_ + o.refsAt + i * refSize_, refSize_);
    }

    bool RefsInRange(const Object& o) const {
        for (quint64 i = 0; i < o.refs; ++i) {
            const quint64 r = Ref(o, i);
            if (r >= objects_.size()) return false;
            // Keys come first in a dictionary's references.
            if (o.dict && i < o.refs / 2 && !objects_[r].string) return false;
        }
        return true;
    }

    // Depth first without recursion; the path is never longer than kMaxDepth + 1, and each
    // object's expanded size is summed once and reused for every reference to it.
    bool Walk(quint64 root) {
        struct Frame {
            quint64 object;
            quint64 next;  // the next reference to follow
        };
        std::vector<Frame> path{{root, 0}};
        objects_[root].state = 1;
        while (!path.empty()) {
            Frame& top = path.back();
            Object& o = objects_[top.object];
            if (top.next < o.refs) {
                const quint64 child = Ref(o, top.next++);
                Object& c = objects_[child];
                if (c.state == 1) return false;  // a cycle
                // Met again deeper than before, a shared object may end below the bound.
                if (c.state == 2 && path.size() + c.height - 1 > static_cast<size_t>(kMaxDepth))
                    return false;
                if (c.state == 0) {
                    if (path.size() > static_cast<size_t>(kMaxDepth)) return false;
                    c.state = 1;
                    path.push_back({child, 0});
                }
                continue;
            }
            quint64 values = 1, bytes = o.payload, height = 1;
            for (quint64 i = 0; i < o.refs; ++i) {
                const Object& c = objects_[Ref(o, i)];
                values += c.values;
                bytes += c.bytes;
                height = std::max(height, c.height + 1);
                if (values > kMaxExpandedValues || bytes > kMaxExpandedBytes) return false;
            }
            o.values = values;
            o.bytes = bytes;
            o.height = height;
            o.state = 2;
            path.pop_back();
        }
        return true;
    }

    const uchar* data_;
    quint64 size_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    quint64 tableOffset_ = 0;
    std::vector<Object> objects_;
};

// The same depth bound for XML, checked by a reader that does not recurse; a list that is
// not well-formed XML is refused here already.
bool XmlPlistPasses(const QByteArray& bytes) {
    // libplist aborts on a string holding a NUL character; no UTF-8 list has one.
    if (bytes.contains('\0')) return false;
    QXmlStreamReader reader(bytes);
    // <plist> holds the root value, and each value of a dictionary follows a <key>.
    constexpr int kMaxElementDepth = kMaxDepth + 2;
    int depth = 0;
    quint64 elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++depth > kMaxElementDepth || ++elements > 2 * kMaxExpandedValues) return false;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
        }
    }
    return !reader.hasError();
}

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
    const auto length = static_cast<uint32_t>(bytes.size());
    plist_t root = nullptr;
    if (bytes.startsWith("bplist00")) {
        if (!BinaryPlistCheck(bytes).Passes()) return std::nullopt;
        plist_from_bin(bytes.constData(), length, &root);
    } else {
        if (!XmlPlistPasses(bytes)) return std::nullopt;
        plist_from_xml(bytes.constData(), length, &root);
    }
    if (!root) return std::nullopt;
    PlistPtr owner(root);
    return Convert(root, 0);
}

std::optional<QVariant> ReadPlistFile(const QString& path, qint64 maxBytes) {
    const auto bytes = ReadRegularFile(path, maxBytes);
    if (!bytes) return std::nullopt;
    return ParsePlist(*bytes);
}

QString PlistString(const QString& path, const QString& key, qint64 maxBytes) {
    const auto root = ReadPlistFile(path, maxBytes);
    if (!root) return {};
    const QVariant v = root->toMap().value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

}  // namespace rb
