/*
 * Tests a file reader and a bounded whole-file read, each from a table of cases that a loop checks
 * one by one under a trace naming the case. The first test opens one ten-byte file once and asks
 * for slices whose offset and length may be negative, zero, past the end or near the top of
 * qint64. Each read must not throw and must give back only bytes the file holds. The second test
 * reads whole paths under a byte limit and expects no result for an oversized file, a folder or a
 * missing path.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/base/RegularFile.h"
#include "platform/os/TestTree.h"

namespace {

// A length or an offset read from a file itself may claim anything: the reader hands out what
// the file holds and allocates no more.
TEST(RegularFileReaderTest, ReadGivesWhatTheFileHoldsWhateverIsAsked) {
    const TestTree tree;
    const QByteArray content("0123456789");
    tree.Write(QStringLiteral("small"), content);
    const rb::RegularFileReader file(tree.Path(QStringLiteral("small")));
    ASSERT_TRUE(file.Open());
    // Half the maximum, so the case with both offset and length at kHuge still sums to a value
    // that fits in qint64.
    constexpr qint64 kHuge = std::numeric_limits<qint64>::max() / 2;
    const struct {
        qint64 offset;
        qint64 length;
        QByteArray expected;
    } cases[] = {
        {0, kHuge, content},
        {4, kHuge, content.mid(4)},
        {0, 1LL << 40, content},
        {2, 3, QByteArray("234")},
        {8, 5, QByteArray("89")},
        {10, kHuge, {}},
        {kHuge, kHuge, {}},
        {-1, 4, {}},
        {0, 0, {}},
        {0, -5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        QByteArray read;
        EXPECT_NO_THROW(read = file.Read(c.offset, c.length));
        EXPECT_EQ(read, c.expected);
    }
}

// A limit one byte short of the size gives no result at all rather than the first nine bytes, and
// a negative limit refuses even a file that exists.
TEST(RegularFileReaderTest, ReadRegularFileKeepsToItsBound) {
    const TestTree tree;
    tree.Write(QStringLiteral("ten"), QByteArray("0123456789"));
    tree.Write(QStringLiteral("empty"), QByteArray());
    tree.MakeDir(QStringLiteral("folder"));
    const struct {
        const char* name;
        qint64 maxBytes;
        std::optional<QByteArray> expected;
    } cases[] = {
        {"ten", 10, QByteArray("0123456789")},
        {"ten", 9, std::nullopt},
        {"ten", -1, std::nullopt},
        {"empty", 0, QByteArray()},
        {"folder", 100, std::nullopt},
        {"missing", 100, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at most " << c.maxBytes);
        EXPECT_EQ(rb::ReadRegularFile(tree.Path(QString::fromUtf8(c.name)), c.maxBytes),
                  c.expected);
    }
}

}  // namespace
