/*
 * Checks that DecodePath and EncodePath give back any byte sequence exactly, while DisplayPath
 * shows bytes that are not valid UTF-8 as U+FFFD; each sample is one parameterized case named by
 * its label.
 */
#include <gtest/gtest.h>

#include "platform/base/PathBytes.h"

namespace {

// One sample: the raw path bytes and the text DisplayPath must show for them.
struct RoundTrip {
    const char* label;
    QByteArray bytes;
    QString shown;
};

class PathBytesTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PathBytesTest, BytesComeBackExactlyAndInvalidOnesShowAsReplacement) {
    const RoundTrip& c = GetParam();
    const QString text = rb::DecodePath(c.bytes);
    EXPECT_EQ(rb::EncodePath(text), c.bytes);
    // Each byte of a bad sequence is replaced on its own, so the cut sequence of two bytes shows
    // as two U+FFFD.
    EXPECT_EQ(rb::DisplayPath(text), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PathBytesTest,
    ::testing::Values(
        RoundTrip{"ascii", "/Applications/Deep PPC.app",
                  QStringLiteral("/Applications/Deep PPC.app")},
        RoundTrip{"utf8", "Gr\xc3\xbcn.kext", QStringLiteral("Grün.kext")},
        RoundTrip{"astral", "\xf0\x9f\x8d\x8e.app", QString::fromUtf8("\xf0\x9f\x8d\x8e.app")},
        RoundTrip{"latin1", "Caf\xe9 PPC.app", QStringLiteral("Caf\uFFFD PPC.app")},
        RoundTrip{"stray continuation", "Spiele\xff/\x80x", QStringLiteral("Spiele\uFFFD/\uFFFDx")},
        RoundTrip{"truncated sequence", "a\xe2\x82", QStringLiteral("a\uFFFD\uFFFD")},
        RoundTrip{"overlong slash", "a\xc0\xaf", QStringLiteral("a\uFFFD\uFFFD")},
        RoundTrip{"encoded surrogate", "\xed\xb2\x80", QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        RoundTrip{"empty", "", QString()}),
    [](const ::testing::TestParamInfo<RoundTrip>& param) {
        // Parameter names may hold only letters, digits and underscores, so blanks in labels
        // become underscores.
        std::string name = param.param.label;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(PathBytesTest, DistinctNamesStayDistinct) {
    // Two names that a lossy decoding would both show as "Caf\uFFFD".
    EXPECT_NE(rb::DecodePath("Caf\xe9"), rb::DecodePath("Caf\xe8"));
}

}  // namespace
