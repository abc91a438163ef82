#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace rb {

// Appcasts larger than this are refused: a feed lists a handful of versions, never megabytes.
inline constexpr qsizetype kMaxAppcastBytes = 1024 * 1024;
// Nor do its elements nest deeper than a few levels; this bound leaves room for markup in texts.
inline constexpr int kMaxAppcastDepth = 128;

// One <item> of an appcast.
struct AppcastItem {
    QString title;
    // What CompareVersions orders by: sparkle:version (the build number), else the
    // sparkle:shortVersionString.
    QString version;
    // What people are shown: sparkle:shortVersionString, else `version`.
    QString displayVersion;
    QUrl link;
    QUrl enclosureUrl;

    // The page to offer the user: `link`, else `enclosureUrl`, whichever is first an absolute
    // http or https address; empty when neither is.
    QUrl DownloadPage() const;
};

struct AppcastParseResult {
    QList<AppcastItem> items;  // in feed order; items without any version are left out
    QString error;             // non-empty (German, for the user) when the feed is unusable
    bool Ok() const { return error.isEmpty(); }
};

// Parses an RSS 2.0 appcast. Versions are read from the attributes of <enclosure> or from
// elements of the item, in the Sparkle namespace or under the prefix "sparkle" (declared or
// not). The text of an element includes that of elements inside it. Not well-formed XML, a
// root other than <rss>, elements nested deeper than kMaxAppcastDepth and input beyond
// kMaxAppcastBytes are errors; a feed with no usable item is not. Time is linear in the input.
AppcastParseResult ParseAppcast(const QByteArray& xml);

// Orders two version strings: negative when `a` is older than `b`, 0 when equal, positive when
// newer. Each string is split into runs of ASCII digits and runs of letters; anything else only
// separates them ("1.0-beta" equals "1.0 beta"). Runs are compared pairwise from the left:
//   - two numbers by value, of any length ("1.10" > "1.9", "007" == "7");
//   - two words alphabetically, ignoring case ("1.0b2" < "1.0rc1");
//   - a number is newer than a word, so a trailing word marks a pre-release ("1.0.1" > "1.0b9");
//   - a string that has run out counts as followed by zeros ("1.0" == "1.0.0", "1.0" < "1.0.1",
//     and "1.0" > "1.0b1").
int CompareVersions(const QString& a, const QString& b);

// The item with the highest `version`; the first of equals. nullopt for an empty list.
std::optional<AppcastItem> NewestItem(const QList<AppcastItem>& items);

// True for an absolute http or https address with a host.
bool IsWebUrl(const QUrl& url);

}  // namespace rb
