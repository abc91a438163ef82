/*
 * Table-driven tests of ParseRtf, which turns RTF bytes into a vector of StyleRun, each a stretch
 * of text with one font, size, bold, italic, underline and colour. Each Case pairs a test name,
 * input bytes and the expected runs. Three tables (documents, encodings, damaged input) are
 * instantiated against one parameterised test that compares the whole vector. Two further tests
 * check that a long input stays one merged run and that every file in a regressions folder parses
 * to well-formed runs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <ostream>

#include "platform/text/RtfParser.h"

namespace rb {
// Declared in rb so gtest finds it by argument-dependent lookup and prints readable runs on a
// failure; an invalid colour prints as "auto".
void PrintTo(const StyleRun& r, std::ostream* os) {
    *os << "{\"" << r.text.toStdString() << "\" font=\"" << r.font.toStdString()
        << "\" size=" << r.size << (r.bold ? " b" : "") << (r.italic ? " i" : "")
        << (r.underline ? " ul" : "")
        << " color=" << (r.color.isValid() ? r.color.name().toStdString() : std::string("auto"))
        << "}";
}
}  // namespace rb

namespace {

using namespace Qt::StringLiterals;
using rb::ParseRtf;
using rb::StyleRun;

// Keeps embedded NUL bytes, which a plain const char* constructor would cut off.
template <std::size_t N>
QByteArray Bytes(const char (&s)[N]) {
    // N - 1 drops only the literal's terminating NUL, so Bytes("") is an empty array.
    return QByteArray(s, N - 1);
}

// Builds deep nesting and long inputs, e.g. Repeat("}", 3) is "}}}".
QByteArray Repeat(const char* piece, int times) {
    return QByteArray(piece).repeated(times);
}

// These are the colours the test colour tables name: \red255\green0\blue0 is kRed, and
// \red1\green2\blue3 is kDark.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kDark(1, 2, 3);

// Builds an expected run: R(u"text"_s).Bold().Color(kRed).
struct R {
    // Each setter assigns through the comma operator and returns *this so calls chain; fields left
    // unset keep StyleRun's defaults, which the tables use for "no font", default size and
    // automatic colour.
    explicit R(const QString& text) { run.text = text; }
    R& Font(const QString& family) { return run.font = family, *this; }
    R& Size(double points) { return run.size = points, *this; }
    R& Bold() { return run.bold = true, *this; }
    R& Italic() { return run.italic = true, *this; }
    R& Underline() { return run.underline = true, *this; }
    R& Color(const QColor& color) { return run.color = color, *this; }
    operator StyleRun() const { return run; }  // NOLINT: implicit, so tables read naturally
    StyleRun run;
};

struct Case {
    const char* name;
    QByteArray rtf;
    std::vector<StyleRun> runs;
};

class RtfParserTest : public testing::TestWithParam<Case> {};

TEST_P(RtfParserTest, GivesRuns) {
    // The whole vector must match: run count, order, merging and every attribute.
    EXPECT_EQ(ParseRtf(GetParam().rtf), GetParam().runs);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    // The case name becomes the gtest parameter name, so it must be unique and made only of
    // letters, digits and underscores.
    return info.param.name;
}

// Documents of what word processors write, one feature at a time.
const Case kDocuments[] = {
    {"Plain", Bytes(R"({\rtf1\ansi Hello, world.})"), {R(u"Hello, world."_s)}},
    {"StyleToggles",
     Bytes(R"({\rtf1 a\b b\b0\i c\i0\ul d\ulnone e\ul f\ul0 g\uldb h\b1 i})"),
     {R(u"a"_s), R(u"b"_s).Bold(), R(u"c"_s).Italic(), R(u"d"_s).Underline(), R(u"e"_s),
      R(u"f"_s).Underline(), R(u"g"_s), R(u"h"_s).Underline(), R(u"i"_s).Bold().Underline()}},
    {"EqualStylesMerge",
     Bytes(R"({\rtf1 one \b\b0 two{\i}{three}\pard\plain  four})"),
     {R(u"one twothree four"_s)}},
    {"BreaksAndSymbols",
     Bytes("{\\rtf1 a\\par b\\line c\\tab d\r\ne\\\n f \\\\\\{\\}\\~\\_\\emdash}"),
     {R(u"a\nb\nc\tde\n f \\{}\u00A0\u2011\u2014"_s)}},
    {"FontTableWithGroups",
     Bytes(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss\fcharset0 Helvetica;})"
           R"({\f1\froman{\*\panose 02020603050405020304}Times New Roman;}{\f2 Menlo}})"
           R"(x\f1 y\f2 z\f7 w})"),
     {R(u"x"_s).Font(u"Helvetica"_s), R(u"y"_s).Font(u"Times New Roman"_s),
      R(u"z"_s).Font(u"Menlo"_s), R(u"w"_s)}},
    {"FontTableWithoutGroups",
     Bytes(R"({\rtf1{\fonttbl\f0\fswiss\fcharset0 Helvetica;\f1\fnil Menlo;}\f1 x\f0 y})"),
     {R(u"x"_s).Font(u"Menlo"_s), R(u"y"_s).Font(u"Helvetica"_s)}},
    {"ColourTable",
     Bytes(R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;\red300;})"
           R"(a\cf1 b\cf2 c\cf0 d\cf9 e\cf-1 f\cf3 g})"),
     {R(u"a"_s), R(u"b"_s).Color(kRed), R(u"c"_s).Color(kBlue), R(u"def"_s),
      R(u"g"_s).Color(kRed)}},
    {"EqualColoursMerge",
     Bytes(R"({\rtf1{\colortbl;\red1\green2\blue3;\red1\green2\blue3;}\cf1 a\cf2 b})"),
     {R(u"ab"_s).Color(kDark)}},
    {"FontSizes",
     Bytes(R"({\rtf1 a\fs36 b\fs21 c\fs0 d\fs99999999999 e\fs f})"),
     {R(u"a"_s), R(u"b"_s).Size(18.0), R(u"c"_s).Size(10.5), R(u"d"_s), R(u"e"_s).Size(1638.0),
      R(u"f"_s)}},
    {"NestedGroupsRestoreStyle",
     Bytes(R"({\rtf1{\fonttbl\f0 A;\f1 B;}{\colortbl;\red255\green0\blue0;})"
           R"(a{\b\f1 b{\i\cf1\fs30 c}d}e})"),
     {R(u"a"_s), R(u"b"_s).Font(u"B"_s).Bold(),
      R(u"c"_s).Font(u"B"_s).Size(15.0).Bold().Italic().Color(kRed), R(u"d"_s).Font(u"B"_s).Bold(),
      R(u"e"_s)}},
    {"PlainResetsCharacterStyle",
     Bytes(R"({\rtf1\deff0{\fonttbl\f0 A;\f1 B;}\f1\b\i\ul\fs40 x\plain y})"),
     {R(u"x"_s).Font(u"B"_s).Size(20.0).Bold().Italic().Underline(), R(u"y"_s).Font(u"A"_s)}},
    {"SkippedDestinations",
     Bytes(R"({\rtf1{\info{\title T}{\author W}}{\*\generator G;}{\stylesheet{\s0 Normal;}})"
           R"({\pict\pngblip 89504e47}{\header H}{\footer F}a{\*\unknown{x}y}b)"
           R"({\field{\*\fldinst HYPERLINK "u"}{\fldrslt c}}{\pict\bin4 }{}}}d})"),
     {R(u"abcd"_s)}},
    {"TextAfterDocumentIgnored", Bytes(R"({\rtf1 a}b{\b c})"), {R(u"a"_s)}},
};
// Worked values from the table: \fs counts half-points, so \fs36 gives 18.0 and \fs21 gives 10.5,
// while \fs0 and a bare \fs keep the default size. In the colour table entry 0 is automatic, so
// \cf9 and \cf-1 also fall back to it and d, e, f merge into "def"; the entry \red300 gives kRed.
INSTANTIATE_TEST_SUITE_P(Documents, RtfParserTest, testing::ValuesIn(kDocuments), CaseName);

const Case kEncodings[] = {
    {"AnsiHex", Bytes(R"({\rtf1\ansi Gr\'fc\'DFe \'80\'9f})"), {R(u"Grüße €Ÿ"_s)}},
    {"AnsiIsDefault", Bytes(R"({\rtf1 \'fc})"), {R(u"ü"_s)}},
    {"AnsiRawBytes",
     Bytes("{\\rtf1\\ansi Gr\xfc\xdf"
           "e}"),
     {R(u"Grüße"_s)}},
    {"MacHex", Bytes(R"({\rtf1\mac Gr\'9f\'a7e \'db\'a5})"), {R(u"Grüße €•"_s)}},
    {"MacRawBytes",
     Bytes("{\\rtf1\\mac Gr\x9f\xa7"
           "e}"),
     {R(u"Grüße"_s)}},
    {"MacByCodePage", Bytes(R"({\rtf1\ansi\ansicpg10000 \'9f})"), {R(u"ü"_s)}},
    {"Cp1252ByCodePage", Bytes(R"({\rtf1\mac\ansicpg1252 \'9f})"), {R(u"Ÿ"_s)}},
    {"UnicodeSkipsOneFallback", Bytes(R"({\rtf1\u8364?x})"), {R(u"€x"_s)}},
    {"UnicodeSkipsHexFallbacks", Bytes(R"({\rtf1\uc2\u252\'fc\'fcx})"), {R(u"üx"_s)}},
    {"UnicodeWithoutFallback", Bytes(R"({\rtf1\uc0\u252 x})"), {R(u"üx"_s)}},
    {"UnicodeNegativeSurrogates",
     Bytes(R"({\rtf1\u-10179?\u-8704?\u-4064?})"),
     {R(u"\U0001F600\uF020"_s)}},
    {"FallbackControlWordIsSkipped", Bytes(R"({\rtf1\u252\b x})"), {R(u"üx"_s)}},
    {"FallbackEndsAtGroup", Bytes(R"({\rtf1\uc3{\u252 a}b})"), {R(u"üb"_s)}},
    {"UcRestoredAfterGroup", Bytes(R"({\rtf1{\uc0}\u252 xy})"), {R(u"üy"_s)}},
    {"UnicodeInFontName",
     Bytes(R"({\rtf1{\fonttbl\f0 \u20013?\u25991?;}\f0 x})"),
     {R(u"x"_s).Font(u"中文"_s)}},
};
INSTANTIATE_TEST_SUITE_P(Encodings, RtfParserTest, testing::ValuesIn(kEncodings), CaseName);

// Inputs anyone could produce by editing the bundle's imprint; each must parse to something sane.
const Case kDamaged[] = {
    {"NotRtf", Bytes("Hello"), {}},
    {"Empty", Bytes(""), {}},
    {"LeadingBlank", Bytes(R"( {\rtf1 x})"), {}},
    {"OtherControlWord", Bytes(R"({\rtx1 x})"), {}},
    {"OnlyHeader", Bytes(R"({\rtf)"), {}},
    {"HexCutAfterQuote", Bytes(R"({\rtf1 a\')"), {R(u"a"_s)}},
    {"HexCutAfterOneDigit", Bytes(R"({\rtf1 a\'4)"), {R(u"a"_s)}},
    {"HexWithOneDigit", Bytes(R"({\rtf1 a\'4x})"), {R(u"ax"_s)}},
    {"UnicodeWithoutNumber", Bytes(R"({\rtf1 a\u)"), {R(u"a"_s)}},
    {"UnicodeWithSignOnly", Bytes(R"({\rtf1 a\u-})"), {R(u"a-"_s)}},
    {"BackslashAtEnd", Bytes("{\\rtf1 a\\"), {R(u"a"_s)}},
    {"MissingCloseBraces", Bytes(R"({\rtf1 a{\b b)"), {R(u"a"_s), R(u"b"_s).Bold()}},
    {"ExtraCloseBraces", Bytes(R"({\rtf1 a}}}})"), {R(u"a"_s)}},
    {"HugeNumbers",
     Bytes(R"({\rtf1\b99999999999999999999 x\fs-99999999999999 y\cf99999999999 z)"
           R"(\f-99999999999 \u99999999999 w\u-99999999 v\uc99999999 \red-9999999999})"),
     {R(u"xyz\uFFFD\uFFFD"_s).Bold()}},
    {"NulBytes", Bytes("{\\rtf1 a\0b\\'00c\\u0?d\0}"), {R(u"abcd"_s)}},
    {"BinLongerThanInput", Bytes(R"({\rtf1 a\bin999999999 b})"), {R(u"a"_s)}},
    {"NestingBelowCap",
     "{\\rtf1 a" + Repeat("{\\b ", 998) + "x" + Repeat("}", 998) + "y}",
     {R(u"a"_s), R(u"x"_s).Bold(), R(u"y"_s)}},
    // Groups past the cap are dropped, and the style comes back once they close.
    {"NestingAboveCap",
     "{\\rtf1 a" + Repeat("{\\b ", 100000) + "x" + Repeat("}", 100000) + "y}",
     {R(u"ay"_s)}},
    {"NestingNeverClosed", "{\\rtf1 a" + Repeat("{", 1000000), {R(u"a"_s)}},
};
INSTANTIATE_TEST_SUITE_P(Damaged, RtfParserTest, testing::ValuesIn(kDamaged), CaseName);

// What every result must satisfy, whatever the input.
void ExpectWellFormed(const std::vector<StyleRun>& runs) {
    // Every run holds text, and neighbours must differ in style: the previous run, given the
    // current run's text, must not equal the current one, or the two should have been one run.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_FALSE(runs[i].text.isEmpty()) << "run " << i;
        if (i == 0) continue;
        StyleRun previous = runs[i - 1];
        previous.text = runs[i].text;
        EXPECT_NE(previous, runs[i]) << "runs " << i - 1 << " and " << i << " should have merged";
    }
}

// Many style changes against one growing run: a parser that compares or copies the whole run
// on every change takes minutes here instead of milliseconds.
TEST(RtfParserLarge, ManyStyleChangesMergeInLinearTime) {
    // Each "\b0 x{\i}" is a style change that leaves the style as it was, so all 200000 x's must
    // end up in a single run.
    const int n = 200000;
    const auto runs = ParseRtf("{\\rtf1 " + Repeat("\\b0 x{\\i}", n) + "}");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text.size(), n);
}

// Inputs that once broke the parser (crashes, hangs, sanitizer reports found by fuzzing).
TEST(RtfParserRegressions, EveryFileParses) {
    // With KELVARO_SOURCE_DIR set, the files come from the source tree; otherwise they come from
    // the folder compiled in as KELVARO_RTF_REGRESSIONS.
    QString dir = qEnvironmentVariable("KELVARO_SOURCE_DIR");
    dir = dir.isEmpty() ? QStringLiteral(KELVARO_RTF_REGRESSIONS)
                        : dir + u"/tests/platform/text/regressions"_s;
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    // A missing or empty folder fails the test instead of passing with nothing checked.
    ASSERT_FALSE(files.isEmpty()) << dir.toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ExpectWellFormed(ParseRtf(file.readAll()));
    }
}

}  // namespace
