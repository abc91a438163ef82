/*
 * Table-driven checks of the appcast reader. CompareVersions is tried on pairs of version strings
 * in both orders. ParseAppcast is tried on whole RSS documents built by Feed, with each result
 * flattened by Describe into one string per item and compared, along with the version NewestItem
 * picks. A second table feeds deeply nested or namespace-heavy documents, asserting each fits
 * under kMaxAppcastBytes, ends with its expected outcome and returns within two seconds.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

#include "platform/update/Appcast.h"

namespace rb {
namespace {

using namespace Qt::StringLiterals;

// One ordered pair and the expected sign of comparing them. The loop also runs the reversed pair
// against the negated sign, so each row checks both directions at once.
struct VersionCase {
    const char* a;
    const char* b;
    int expected;  // sign of CompareVersions(a, b)
};

// Reduces any int to -1, 0 or 1, so the tests hold only the sign of CompareVersions and not its
// magnitude: Sign(42) is 1 - 0 = 1, Sign(-7) is 0 - 1 = -1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(CompareVersionsTest, OrdersVersionStrings) {
    // The rows pin numeric comparison per dot-separated part, zero for missing parts, and trailing
    // words sorting below the bare release. Words compare among themselves case-blind and ignoring
    // a dash or space before them. Digit runs too long for 64 bits still order by value, and empty
    // or non-numeric strings sort below "1".
    const VersionCase cases[] = {
        {"1.0", "1.0", 0},
        {"1.0", "1.0.0", 0},  // missing parts count as zero
        {"1.10", "1.9", 1},   // numerically, not as text
        {"2", "10", -1},
        {"007", "7", 0},
        {"1.0.1", "1.0", 1},
        {"1.0b1", "1.0", -1},  // a trailing word is a pre-release
        {"1.0-beta", "1.0", -1},
        {"1.0.1", "1.0b9", 1},
        {"1.0b2", "1.0b10", -1},
        {"1.0rc1", "1.0b5", 1},
        {"1.0a", "1.0A", 0},  // words ignore case
        {"1.0-beta", "1.0 beta", 0},
        {"123", "124", -1},                                     // build numbers
        {"99999999999999999999", "100000000000000000000", -1},  // beyond 64 bits
        {"", "1", -1},
        {"", "", 0},
        {"abc", "1", -1},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(Sign(CompareVersions(a, b)), c.expected) << c.a << " vs " << c.b;
        // For rows expecting 0, such as "007" vs "7", the negation is still 0, so equal pairs must
        // compare equal both ways.
        EXPECT_EQ(Sign(CompareVersions(b, a)), -c.expected) << c.b << " vs " << c.a;
    }
}

// Wraps item markup in an RSS 2.0 channel. `ns` is pasted as-is into the rss start tag, so a
// caller can leave the sparkle prefix undeclared or bind the same namespace URI under another
// prefix.
QByteArray Feed(
    const char* items,
    const char* ns = "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"") {
    // The channel carries its own title and link outside any item; rows that expect an empty title
    // or page show these must not leak into items.
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" ") + ns +
           "><channel><title>Kelvaro</title><link>https://channel.example/</link>" + items +
           "</channel></rss>";
}

// One item as "version|displayVersion|download page|title".
QString Describe(const AppcastItem& item) {
    // An absent field stays an empty slot between bars, so "5|5||" is version 5, display version
    // 5, no download page and no title. The rows show displayVersion falling back to version when
    // only one is given, and version to the short version.
    return QStringList{item.version, item.displayVersion, item.DownloadPage().toString(),
                       item.title}
        .join(QLatin1Char('|'));
}

// `ok` is the expected Ok(); `items` lists Describe of each kept item in feed order.
struct ParseCase {
    const char* name;
    QByteArray xml;
    bool ok;
    QStringList items;
    const char* newest;  // version of NewestItem, nullptr when none
};

TEST(ParseAppcastTest, ReadsItemsAndRejectsBadFeeds) {
    // The rows cover where version data may sit: enclosure attributes or child elements, any
    // prefix bound to the namespace URI, or an undeclared sparkle prefix. They cover which address
    // becomes the download page: an http or https link, else such an enclosure URL, else none.
    // They also cover how markup nested inside a field flattens to its text, and feeds that fail
    // and yield no items.
    const ParseCase cases[] = {
        {"one item",
         Feed("<item><title>Version 2.0</title><link>https://k.example/download</link>"
              "<enclosure url=\"https://k.example/k.dmg\" sparkle:version=\"200\" "
              "sparkle:shortVersionString=\"2.0\" length=\"1\" type=\"application/octet-stream\"/>"
              "</item>"),
         true,
         {u"200|2.0|https://k.example/download|Version 2.0"_s},
         "200"},
        {"several items, newest in the middle",
         Feed("<item><enclosure url=\"https://k.example/9.dmg\" sparkle:version=\"1.9\"/></item>"
              "<item><enclosure url=\"https://k.example/10.dmg\" sparkle:version=\"1.10\"/></item>"
              "<item><enclosure url=\"https://k.example/2.dmg\" sparkle:version=\"1.2\"/></item>"),
         true,
         {u"1.9|1.9|https://k.example/9.dmg|"_s, u"1.10|1.10|https://k.example/10.dmg|"_s,
          u"1.2|1.2|https://k.example/2.dmg|"_s},
         "1.10"},
        {"versions as elements, title in CDATA",
         Feed("<item><title><![CDATA[Neu & besser]]></title><sparkle:version>300</sparkle:version>"
              "<sparkle:shortVersionString>3.0</sparkle:shortVersionString>"
              "<link>http://k.example/3</link></item>"),
         true,
         {u"300|3.0|http://k.example/3|Neu & besser"_s},
         "300"},
        {"sparkle prefix not declared",
         Feed("<item><enclosure sparkle:version=\"5\"/></item>", ""),
         true,
         {u"5|5||"_s},
         "5"},
        {"namespace under another prefix",
         Feed("<item><enclosure s:version=\"6\" s:shortVersionString=\"0.6\"/></item>",
              "xmlns:s=\"http://www.andymatuschak.org/xml-namespaces/sparkle\""),
         true,
         {u"6|0.6||"_s},
         "6"},
        {"only a short version",
         Feed("<item><enclosure sparkle:shortVersionString=\"2.1\"/></item>"),
         true,
         {u"2.1|2.1||"_s},
         "2.1"},
        {"item without any version is left out",
         Feed("<item><title>Kaputt</title><enclosure url=\"https://k.example/x.dmg\"/></item>"
              "<item><enclosure sparkle:version=\"7\"/></item>"),
         true,
         {u"7|7||"_s},
         "7"},
        {"a version of another namespace is not ours",
         Feed("<item><enclosure x:version=\"8\" xmlns:x=\"urn:other\"/></item>"),
         true,
         {},
         nullptr},
        {"link that is no web page falls back to the enclosure",
         Feed("<item><link>javascript:alert(1)</link>"
              "<enclosure url=\"https://k.example/k.dmg\" sparkle:version=\"9\"/></item>"),
         true,
         {u"9|9|https://k.example/k.dmg|"_s},
         "9"},
        {"no web address at all",
         Feed("<item><link>file:///etc/passwd</link>"
              "<enclosure url=\"ftp://k.example/k.dmg\" sparkle:version=\"9\"/></item>"),
         true,
         {u"9|9||"_s},
         "9"},
        {"text of elements inside a field counts",
         Feed("<item><title>Neu <b>und <i>besser</i></b></title>"
              "<sparkle:version> 4<x/>2 </sparkle:version></item>"),
         true,
         {u"42|42||Neu und besser"_s},
         "42"},
        {"elements inside a field are not fields",
         Feed("<item><title>T<link>https://no.example/</link></title>"
              "<enclosure sparkle:version=\"3\"/></item>"),
         true,
         {u"3|3||Thttps://no.example/"_s},
         "3"},
        {"a prefix bound to Sparkle inside the item only",
         Feed("<item xmlns:s=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
              "<s:version>11</s:version></item><item><s:version>12</s:version></item>",
              ""),
         true,
         {u"11|11||"_s},
         "11"},
        {"no items", Feed(""), true, {}, nullptr},
        {"empty document", QByteArray(), false, {}, nullptr},
        {"unclosed element",
         Feed("<item><enclosure sparkle:version=\"1\"></item>"),
         false,
         {},
         nullptr},
        {"truncated",
         Feed("<item><enclosure sparkle:version=\"1\"/></item>").left(120),
         false,
         {},
         nullptr},
        {"not a feed", QByteArray("<html><body>Not found</body></html>"), false, {}, nullptr},
        {"too large", Feed(QByteArray(kMaxAppcastBytes, ' ').constData()), false, {}, nullptr},
    };
    for (const auto& c : cases) {
        // Names the row in any failure message, since the loop body is shared by all rows.
        SCOPED_TRACE(c.name);
        const AppcastParseResult result = ParseAppcast(c.xml);
        // The parser's error text is printed only on a mismatch, to show why a feed was accepted
        // or refused.
        EXPECT_EQ(result.Ok(), c.ok) << result.error.toStdString();
        QStringList items;
        for (const auto& item : result.items) items << Describe(item);
        EXPECT_EQ(items, c.items);
        // NewestItem picks by version, not by position: in the several-items row 1.10 wins though
        // it is second in the feed.
        const auto newest = NewestItem(result.items);
        // A null c.newest becomes an empty QString, matching the empty string used when NewestItem
        // finds nothing.
        EXPECT_EQ(newest ? newest->version : QString(), QString::fromUtf8(c.newest));
    }
}

// Feeds built to exhaust the stack or the processor: each ends quickly with its answer (before,
// the first crashed and the second took about a minute).
TEST(ParseAppcastTest, HostileFeedsEndQuickly) {
    // Only the outcome and the item count matter here; item contents are covered by the table
    // above.
    struct Case {
        const char* name;
        QByteArray xml;
        bool ok;
    };
    // One valid item placed after the bulk markup, so a feed that parses fully yields exactly one
    // item.
    const QByteArray item = "<enclosure sparkle:version=\"1\"/>";
    // The first two rows go past the nesting bound and must fail. In the third, rss, channel, item
    // and title plus kMaxAppcastDepth - 4 a elements nest exactly to the bound, which must still
    // pass. The fourth keeps 25,000 namespace declarations shallow and must pass.
    const Case cases[] = {
        {"60,000 elements nested in a title",
         Feed(("<item><title>" + QByteArray("<a>").repeated(60000) +
               QByteArray("</a>").repeated(60000) + "</title>" + item + "</item>")
                  .constData()),
         false},
        {"an item under 90,000 open elements with 25,000 namespaced children",
         Feed((QByteArray("<a>").repeated(90000) + "<item>" +
               QByteArray("<x:y xmlns:x=\"u\"/>").repeated(25000) + item + "</item>")
                  .constData()),
         false},
        {"nesting at the bound",
         Feed(("<item><title>" + QByteArray("<a>").repeated(kMaxAppcastDepth - 4) + "t" +
               QByteArray("</a>").repeated(kMaxAppcastDepth - 4) + "</title>" + item + "</item>")
                  .constData()),
         true},
        {"25,000 namespaced children in a shallow item",
         Feed(("<item>" + QByteArray("<x:y xmlns:x=\"urn:x\"/>").repeated(25000) + item + "</item>")
                  .constData()),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the test itself: a row over the size cap would be refused for its size and prove
        // nothing about its shape.
        ASSERT_LE(c.xml.size(), kMaxAppcastBytes);
        QElapsedTimer timer;
        timer.start();
        const AppcastParseResult result = ParseAppcast(c.xml);
        EXPECT_EQ(result.Ok(), c.ok) << result.error.toStdString();
        // A refused feed must report no items at all, not the ones read before the fault.
        EXPECT_EQ(result.items.size(), c.ok ? 1 : 0);
        // Generous: the point is a crash or a minute before, milliseconds now.
        EXPECT_LT(timer.elapsed(), 2000);
    }
}

}  // namespace
}  // namespace rb
