/*
 * Checks that MemoryBlock.Long reads four bytes at an offset, little-endian by default (BC 4F EA
 * 78 at offset 1 give 0x78EA4FBC) and big-endian once LittleEndian is false.
 */
#include <gtest/gtest.h>

#include "platform/base/MemoryBlock.h"
#include "platform/base/RuntimeException.h"

namespace {

TEST(MemoryBlock, LongInEitherByteOrderAndBounds) {
    rb::MemoryBlock block(QByteArray("\x00\xBC\x4F\xEA\x78", 5));
    EXPECT_EQ(block.Long(1), 0x78EA4FBC);
    block.LittleEndian = false;
    EXPECT_EQ(block.Long(1), qint32(0xBC4FEA78u));
    EXPECT_EQ(block.Long(0), 0x00BC4FEA);
    // Offset 2 needs bytes 2 to 5 of a 5-byte block, one past the end; -1 and 5 fall outside too.
    for (qsizetype offset : {qsizetype(-1), qsizetype(2), qsizetype(5)})
        EXPECT_THROW(block.Long(offset), rb::OutOfBoundsException) << offset;
    EXPECT_THROW(rb::MemoryBlock().Long(0), rb::OutOfBoundsException);
}

}  // namespace
