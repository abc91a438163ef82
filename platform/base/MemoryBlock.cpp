/*
 * Reads a signed 32-bit integer from the block in the byte order LittleEndian picks.
 */
#include "platform/base/MemoryBlock.h"

#include <QtEndian>

#include "platform/base/RuntimeException.h"

namespace rb {

qint32 MemoryBlock::Long(qsizetype offset) const {
    // For an 8-byte block, offsets 0 to 4 are accepted.
    if (offset < 0 || offset > data_.size() - 4) throw OutOfBoundsException();
    const auto* p = data_.constData() + offset;
    return LittleEndian ? qFromLittleEndian<qint32>(p) : qFromBigEndian<qint32>(p);
}

}  // namespace rb
