#include "platform/base/AppleDouble.h"

#include <algorithm>

#include "platform/base/BigEndian.h"
#include "platform/base/RegularFile.h"

namespace rb {

QString AppleDoubleSubject(const QString& name) {
    return name.startsWith(QLatin1String("._")) ? name.mid(2) : QString();
}

QString AppleDoubleCompanion(const QString& name) {
    return QLatin1String("._") + name;
}

std::optional<QString> TypeFromFinderInfo(const QByteArray& info) {
    if (info.size() < 4) return std::nullopt;
    if (BigEndian32(info.constData()) == 0) return QString();
    return QString::fromLatin1(info.constData(), 4);
}

// Only the header, the table up to the Finder-information entry (entry id 9) and the entry
// itself are read; a table that claims more entries than any Mac writes is not searched beyond
// the first few, so a hostile companion costs little.
std::optional<QByteArray> ReadAppleDoubleFinderInfo(const QString& path) {
    constexpr quint32 kAppleDoubleMagic = 0x00051607;
    constexpr quint32 kFinderInfoId = 9;
    constexpr int kHeaderSize = 26;
    constexpr int kEntrySize = 12;
    constexpr int kMaxEntriesLooked = 16;
    constexpr int kFinderInfoBytes = 32;
    // Only a regular file is opened: a FIFO or device named "._x" must not hold up a walk.
    const RegularFileReader file(path);
    const QByteArray header = file.Read(0, kHeaderSize);
    if (header.size() < kHeaderSize || BigEndian32(header.constData()) != kAppleDoubleMagic)
        return std::nullopt;
    const auto* u = reinterpret_cast<const unsigned char*>(header.constData());
    const int entries = std::min((u[24] << 8) | u[25], kMaxEntriesLooked);
    // A table cut short is read as far as it goes.
    const QByteArray table = file.Read(kHeaderSize, qint64(entries) * kEntrySize);
    for (qsizetype at = 0; at + kEntrySize <= table.size(); at += kEntrySize) {
        const char* e = table.constData() + at;
        if (BigEndian32(e) != kFinderInfoId) continue;
        // What lies within the file is taken, as a short read of the entry would give it.
        return file.Read(BigEndian32(e + 4),
                         std::min<quint32>(BigEndian32(e + 8), kFinderInfoBytes));
    }
    return std::nullopt;
}

}  // namespace rb
