/*
 * Tests the string, number and date helpers against fixed inputs, many of them as tables checked
 * in a loop with the input attached to each failure. Several tests switch the process-wide default
 * locale to show which helpers follow it (Format) and which do not (Str, Val), and set it back to
 * C before returning. One test installs fakes so that Now reads a fixed clock, and one checks that
 * Introspection reports the dynamic class of an object seen through a base reference.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <limits>
#include <vector>

#include "mock/FakeServices.h"
#include "platform/base/Date.h"
#include "platform/base/Introspection.h"
#include "platform/base/Strings.h"
#include "platform/base/System.h"

namespace {

TEST(StringsTest, FormatFollowsThePatternAndLocale) {
    // The default locale is shared by the whole process, so each test that changes it ends by
    // setting C again.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(rb::Format(2.4, QStringLiteral("0.0")), QStringLiteral("2.4"));
    EXPECT_EQ(rb::Format(1234567.0, QStringLiteral("0")),
              QStringLiteral("1234567"));  // no grouping
    // The pattern rounds to nearest rather than truncating: 119.6 gives 120.
    EXPECT_EQ(rb::Format(119.6, QStringLiteral("0")), QStringLiteral("120"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Under German the decimal point in the pattern stands for the locale's separator, so 4.0
    // prints with a comma.
    EXPECT_EQ(rb::Format(4.0, QStringLiteral("0.0")), QStringLiteral("4,0"));
    QLocale::setDefault(QLocale::c());
}

// Val reads a leading number with a point as its separator: leading spaces are skipped, "8,2"
// stops at the comma giving 8, ",2" gives 0, and empty or non-numeric text gives 0 instead of
// failing.
TEST(StringsTest, ValReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"8,2", 8},      {"  42abc", 42}, {"", 0},    {"abc", 0},
                 {"-3.5x", -3.5}, {",2", 0},       {"12.", 12}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(rb::Val(QString::fromLatin1(c.text)), c.value) << c.text;
}

// The fraction is dropped (4095.99 gives 4095), values beyond the qint32 range clamp to its ends,
// and NaN maps to 0.
TEST(StringsTest, ToInt32DropsTheFractionAndSaturates) {
    EXPECT_EQ(rb::ToInt32(4095.99), 4095);
    EXPECT_EQ(rb::ToInt32(1e20), std::numeric_limits<qint32>::max());
    EXPECT_EQ(rb::ToInt32(-1e20), std::numeric_limits<qint32>::min());
    EXPECT_EQ(rb::ToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(StringsTest, HexMidAsc) {
    EXPECT_EQ(rb::Hex(0x10B282DC), QStringLiteral("10B282DC"));
    // A negative value prints as its 32-bit two's complement pattern, so -1 gives eight F digits.
    EXPECT_EQ(rb::Hex(-1), QStringLiteral("FFFFFFFF"));
    // Mid counts from one: starting at 8 in a ten-character string gives the last three
    // characters, and Mid("abc", 2, 1) gives the second character only.
    EXPECT_EQ(rb::Mid(QStringLiteral("MacBook5,1"), 8), QStringLiteral("5,1"));
    EXPECT_EQ(rb::Mid(QStringLiteral("abc"), 2, 1), QStringLiteral("b"));
    EXPECT_EQ(rb::Asc(QStringLiteral("0")), 48);
    // An empty string has no first character and gives 0.
    EXPECT_EQ(rb::Asc(QString()), 0);
}

// Whole-number patterns round to nearest (976.5625 gives 977, -2.6 gives -3) and never print a
// minus sign on a result that rounds to zero, so -0.2 gives "0" and -0.04 with "0.0" gives "0.0".
// 4294967296 prints in full, so values past 32 bits are not wrapped.
TEST(StringsTest, FormatWholeNumbersWithAndWithoutSign) {
    QLocale::setDefault(QLocale::c());
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {0, "-0", "0"},      {1499, "-0", "1499"},   {976.5625, "-0", "977"},
        {1.4648, "-0", "1"}, {-3, "-0", "-3"},       {-0.2, "-0", "0"},
        {-0.2, "0", "0"},    {10240, "-0", "10240"}, {4294967296.0, "0", "4294967296"},
        {-2.6, "0", "-3"},   {-0.04, "0.0", "0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rb::Format(c.value, QLatin1String(c.pattern)), QLatin1String(c.text))
            << c.value << c.pattern;
}

TEST(StringsTest, StrOfNumbers) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // Str ignores the locale
    EXPECT_EQ(rb::Str(12345.0), QStringLiteral("12345"));
    EXPECT_EQ(rb::Str(0.0), QStringLiteral("0"));
    EXPECT_EQ(rb::Str(-7.0), QStringLiteral("-7"));
    EXPECT_EQ(rb::Str(0.25), QStringLiteral("0.25"));
    // Large values switch to exponent form, so 1e20 gives "1e+20".
    EXPECT_EQ(rb::Str(1e20), QStringLiteral("1e+20"));
    EXPECT_EQ(rb::Str(3), QStringLiteral("3"));
    // The largest quint64 prints exactly, which a double could not hold, so integer arguments are
    // not printed as doubles.
    EXPECT_EQ(rb::Str(quint64(18446744073709551615ULL)), QStringLiteral("18446744073709551615"));
    QLocale::setDefault(QLocale::c());
}

// Builds the expected list from Latin-1 literals so that cases can be written as plain C strings.
QStringList Lines(const std::vector<const char*>& lines) {
    QStringList out;
    for (const char* line : lines) out << QString::fromLatin1(line);
    return out;
}

// Each case is checked both ways: converting every CR LF, lone CR and lone LF to the platform
// ending and then splitting gives the lines, and joining the lines gives the converted text. A
// trailing ending yields a final empty line, and empty text yields one empty line.
TEST(StringsTest, LinesAreSplitWhateverTheirEndings) {
    const QString eol = rb::EndOfLine();
    EXPECT_EQ(eol, QStringLiteral("\n"));
    struct Case {
        const char* text;
        std::vector<const char*> lines;
    } cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\r\nb", {"a", "", "b"}},  // LF then CR LF: two endings
        {"a\r\r\nb", {"a", "", "b"}},
        {"trailing\r\n", {"trailing", ""}},
        {"", {""}},
        {"one", {"one"}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(rb::Split(rb::ReplaceLineEndings(text, eol), eol), Lines(c.lines)) << c.text;
        EXPECT_EQ(rb::Join(Lines(c.lines), eol), rb::ReplaceLineEndings(text, eol)) << c.text;
    }
    EXPECT_EQ(rb::ReplaceLineEndings(QStringLiteral("a\r\nb"), QStringLiteral("\r")),
              QStringLiteral("a\rb"));
    // Split matches its separator regardless of case, so the capital X splits too; an empty
    // separator leaves the text whole.
    EXPECT_EQ(rb::Split(QStringLiteral("aXbxc"), QStringLiteral("x")), Lines({"a", "b", "c"}));
    EXPECT_EQ(rb::Split(QStringLiteral("abc"), QString()), Lines({"abc"}));
}

// Every match is replaced regardless of case, so "aAa" becomes "bbb"; an empty search string
// leaves the text unchanged.
TEST(StringsTest, ReplaceAllIgnoresCase) {
    EXPECT_EQ(rb::ReplaceAll(QStringLiteral("Mail it to %. Thanks, %!"), QStringLiteral("%"),
                             QStringLiteral("support@example.org")),
              QStringLiteral("Mail it to support@example.org. Thanks, support@example.org!"));
    EXPECT_EQ(rb::ReplaceAll(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("bbb"));
    EXPECT_EQ(rb::ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")),
              QStringLiteral("abc"));
}

// Every field is zero-padded to its width, the year to four digits, so year 999 shows as 0999. Now
// reads the fake clock installed by FakeServices, and a UTC time is shown converted to local time.
TEST(StringsTest, SqlDateTimeIsLocalAndZeroPadded) {
    EXPECT_EQ(rb::Date(QDateTime(QDate(2013, 1, 2), QTime(3, 4, 5))).SQLDateTime(),
              QStringLiteral("2013-01-02 03:04:05"));
    EXPECT_EQ(rb::Date(QDateTime(QDate(999, 12, 31), QTime(23, 59, 59))).SQLDateTime(),
              QStringLiteral("0999-12-31 23:59:59"));
    FakeServices fakes;
    fakes.clock.now = QDateTime(QDate(2013, 10, 22), QTime(9, 8, 7));
    EXPECT_EQ(rb::Now().SQLDateTime(), QStringLiteral("2013-10-22 09:08:07"));
    const QDateTime utc(QDate(2020, 6, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(rb::Date(utc).SQLDateTime(),
              utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// The default text passed in is what comes back here.
TEST(StringsTest, LocalizedStringIsTheDefault) {
    EXPECT_EQ(rb::System::_GetLocalizedString(QStringLiteral("BugReporter.kComputer"),
                                              QStringLiteral("Your Computer:"), QString()),
              QStringLiteral("Your Computer:"));
}

// The virtual destructor makes Plain polymorphic, which is what lets the dynamic type Derived be
// found through a Plain reference.
struct Plain {
    virtual ~Plain() = default;
};
struct Derived : Plain {};

// GetType names the most derived class without any namespace, and a null pointer gives no type at
// all.
TEST(StringsTest, IntrospectionNamesTheBareClass) {
    const rb::NilObjectException nil;
    const rb::RuntimeException& asBase = nil;
    EXPECT_EQ(rb::Introspection::GetType(&asBase)->FullName, QStringLiteral("NilObjectException"));
    const rb::RuntimeException plain;
    EXPECT_EQ(rb::Introspection::GetType(&plain)->FullName, QStringLiteral("RuntimeException"));
    const Derived derived;
    const Plain& asPlain = derived;
    EXPECT_EQ(rb::Introspection::GetType(&asPlain)->FullName, QStringLiteral("Derived"));
    EXPECT_FALSE(rb::Introspection::GetType(static_cast<const Plain*>(nullptr)).has_value());
}

// Positions count from one and 0 means not found; an empty search string gives 0. A start below 1
// acts as 1, and a start past the last match (8 in "ppc ppc") gives 0. Case is ignored for
// non-ASCII letters too, but spellings are not folded, so ß does not match SS.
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
    // The two-argument form searches from the start. Here "ppc)" is not in the text, because
    // "ppc64)" has a digit where the search string has the parenthesis, so the result is 0.
    EXPECT_EQ(rb::InStr(QStringLiteral("a(for architecture ppc64)"),
                        QStringLiteral("(for architecture ppc)")),
              0);
}

// Right and Left give the whole string when the count exceeds its length, and an empty one for a
// negative count.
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
