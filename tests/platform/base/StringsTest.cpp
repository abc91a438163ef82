#include <gtest/gtest.h>

#include <QLocale>
#include <limits>

#include "platform/base/Strings.h"

namespace {

TEST(StringsTest, FormatFollowsThePatternAndLocale) {
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(rb::Format(2.4, QStringLiteral("0.0")), QStringLiteral("2.4"));
    EXPECT_EQ(rb::Format(1234567.0, QStringLiteral("0")),
              QStringLiteral("1234567"));  // no grouping
    EXPECT_EQ(rb::Format(119.6, QStringLiteral("0")), QStringLiteral("120"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(rb::Format(4.0, QStringLiteral("0.0")), QStringLiteral("4,0"));
    QLocale::setDefault(QLocale::c());
}

TEST(StringsTest, ValReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"8,2", 8},      {"  42abc", 42}, {"", 0},    {"abc", 0},
                 {"-3.5x", -3.5}, {",2", 0},       {"12.", 12}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(rb::Val(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(StringsTest, ToInt32DropsTheFractionAndSaturates) {
    EXPECT_EQ(rb::ToInt32(4095.99), 4095);
    EXPECT_EQ(rb::ToInt32(1e20), std::numeric_limits<qint32>::max());
    EXPECT_EQ(rb::ToInt32(-1e20), std::numeric_limits<qint32>::min());
    EXPECT_EQ(rb::ToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(StringsTest, HexMidAsc) {
    EXPECT_EQ(rb::Hex(0x10B282DC), QStringLiteral("10B282DC"));
    EXPECT_EQ(rb::Hex(-1), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(rb::Mid(QStringLiteral("MacBook5,1"), 8), QStringLiteral("5,1"));
    EXPECT_EQ(rb::Mid(QStringLiteral("abc"), 2, 1), QStringLiteral("b"));
    EXPECT_EQ(rb::Asc(QStringLiteral("0")), 48);
    EXPECT_EQ(rb::Asc(QString()), 0);
}

TEST(StringsTest, InStrIgnoresCaseAndCountsFromOne) {
    struct Case {
        qsizetype start;
        const char* source;
        const char* find;
        qsizetype position;
    } cases[] = {
        {1, "Mach-O PowerPC", "powerpc", 8},
        {1, "Mach-O ppc64", "PPC", 8},
        {1, "x86_64", "i386", 0},
        {1, "abc", "", 0},
        {2, "ppc ppc", "ppc", 5},
        {8, "ppc ppc", "ppc", 0},
        {-3, "ppc", "ppc", 1},
        {1, "Grüße", "GRÜSSE", 0},  // case, not spelling
        {1, "ÄPFEL", "äpfel", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rb::InStr(c.start, QString::fromUtf8(c.source), QString::fromUtf8(c.find)),
                  c.position)
            << c.source << " / " << c.find << " from " << c.start;
    EXPECT_EQ(rb::InStr(QStringLiteral("a(for architecture ppc64)"),
                        QStringLiteral("(for architecture ppc)")),
              0);
}

TEST(StringsTest, LeftRightJoin) {
    EXPECT_EQ(rb::Right(QStringLiteral("Mail.APP"), 4), QStringLiteral(".APP"));
    EXPECT_EQ(rb::Right(QStringLiteral("ab"), 4), QStringLiteral("ab"));
    EXPECT_EQ(rb::Left(QStringLiteral("com.apple.driver"), 10), QStringLiteral("com.apple."));
    EXPECT_EQ(rb::Left(QStringLiteral("abc"), -1), QString());
    EXPECT_EQ(rb::Join({QStringLiteral("PPC 32bit"), QStringLiteral("Intel 32bit")},
                       QStringLiteral(", ")),
              QStringLiteral("PPC 32bit, Intel 32bit"));
}

}  // namespace
