/*
 * Answers two hardware queries in the shape of sysctl, with no state kept between calls.
 * SystemControlNameToMIBMBS turns a name found in kKnown into an 8-byte MIB made of two
 * little-endian 32-bit integers: kCtlHw, then the entry number. SystemControlMBS decodes such a
 * MIB through EntryOf and answers it from CurrentSystemInfo() as a 4-byte little-endian integer. A
 * MIB only needs the right bytes; it need not come from the name lookup.
 */
#include "platform/os/SystemControlMBS.h"

#include <QtEndian>
#include <array>
#include <optional>

#include "platform/base/SystemInfo.h"

namespace rb {

namespace {

constexpr qint32 kCtlHw = 6;

// Our own numbers under CTL_HW; the Mac assigns these at boot, so no caller may rely on them.
enum Entry : qint32 { kCpuFamily = 1001, kOptionalX86_64 = 1002 };

struct Known {
    const char* name;
    Entry entry;
};
constexpr std::array<Known, 2> kKnown{
    {{"hw.cpufamily", kCpuFamily}, {"hw.optional.x86_64", kOptionalX86_64}}};

// Example: a value of 1 becomes the bytes 01 00 00 00.
std::shared_ptr<MemoryBlock> Int32Block(qint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return std::make_shared<MemoryBlock>(bytes);
}

std::optional<Entry> EntryOf(const MemoryBlock& mib) {
    // Any size other than 8 is rejected first, so both 4-byte reads below stay inside the block.
    if (mib.Size() != 8) return std::nullopt;
    const qint32 top = qFromLittleEndian<qint32>(mib.Data().constData());
    const qint32 id = qFromLittleEndian<qint32>(mib.Data().constData() + 4);
    if (top != kCtlHw) return std::nullopt;
    for (const Known& k : kKnown)
        if (k.entry == id) return k.entry;
    return std::nullopt;
}

}  // namespace

std::shared_ptr<MemoryBlock> SystemControlNameToMIBMBS(const QString& name) {
    for (const Known& k : kKnown) {
        if (name != QLatin1String(k.name)) continue;
        QByteArray bytes(8, '\0');
        qToLittleEndian(kCtlHw, bytes.data());
        qToLittleEndian(static_cast<qint32>(k.entry), bytes.data() + 4);
        return std::make_shared<MemoryBlock>(bytes);
    }
    return nullptr;
}

std::shared_ptr<MemoryBlock> SystemControlMBS(const std::shared_ptr<MemoryBlock>& mib) {
    if (!mib) return nullptr;
    const auto entry = EntryOf(*mib);
    if (!entry) return nullptr;
    SystemInfo& info = CurrentSystemInfo();
    switch (*entry) {
        case kCpuFamily: {
            const auto family = info.CpuFamily();
            // An unknown family gives nullptr rather than a zero block, so a caller can tell the
            // two apart.
            if (!family) return nullptr;
            return Int32Block(static_cast<qint32>(*family));
        }
        case kOptionalX86_64:
            return Int32Block(info.CpuSupports64Bit() ? 1 : 0);
    }
    return nullptr;
}

}  // namespace rb
