/*
 * Parses RSS appcast XML into AppcastItem records and orders version strings. ParseAppcast streams
 * the document with QXmlStreamReader and keeps PrefixScopes in step with every start and end
 * element, so Sparkle-qualified names resolve at any depth. It fills one ItemDraft per <item>, and
 * Finish turns each draft into an item or drops it when no version was found. CompareVersions
 * splits both strings with Tokenize and compares the runs pairwise; NewestItem uses it to pick the
 * highest version, and IsWebUrl decides which link DownloadPage may offer.
 */
#include "platform/update/Appcast.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

namespace rb {

namespace {

// The URI a declared prefix must be bound to for IsSparkle to accept it; compared as exact text.
const QString kSparkleNamespace =
    QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");
const QString kSparklePrefix = QStringLiteral("sparkle");

// ---- Version comparison ----

struct VersionToken {
    // `number` marks a run of ASCII digits; `text` views the string given to Tokenize, so a token
    // must not outlive that string.
    bool number = false;
    QStringView text;
};

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Example: "1.10-rc2" gives 1, 10, rc, 2. Characters that are neither ASCII digits nor letters are
// skipped, so they only separate runs.
std::vector<VersionToken> Tokenize(QStringView v) {
    std::vector<VersionToken> tokens;
    qsizetype i = 0;
    while (i < v.size()) {
        const qsizetype start = i;
        if (IsAsciiDigit(v[i])) {
            while (i < v.size() && IsAsciiDigit(v[i])) ++i;
            tokens.push_back({true, v.mid(start, i - start)});
        } else if (v[i].isLetter()) {
            while (i < v.size() && v[i].isLetter()) ++i;
            tokens.push_back({false, v.mid(start, i - start)});
        } else {
            ++i;
        }
    }
    return tokens;
}

// Digit runs may be longer than any integer type, so they are compared as text.
int CompareNumbers(QStringView a, QStringView b) {
    while (a.size() > 1 && a.front() == QLatin1Char('0')) a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0')) b = b.mid(1);
    // Leading zeros are stripped, keeping one digit so "000" becomes "0"; after that the longer
    // run is the larger number, e.g. "0010" against "9" becomes "10" against "9", and size 2 beats
    // size 1.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // With equal lengths and only ASCII digits, comparing the text character by character gives
    // numeric order.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- Appcast parsing ----

// Namespace prefixes are resolved here rather than by the reader, so that a feed using
// "sparkle:" without declaring it still parses. Each prefix keeps the stack of its bindings,
// so a look-up costs the same at any depth.
class PrefixScopes {
  public:
    // Called for every start element, even one that declares nothing, so counts_ holds one entry
    // per open element and each Pop undoes exactly one element.
    void Push(const QXmlStreamAttributes& attributes) {
        qsizetype declared = 0;
        for (const auto& a : attributes) {
            if (a.qualifiedName().startsWith(QLatin1String("xmlns:"))) {
                const QString prefix = a.name().toString();
                bindings_[prefix].push_back(a.value().toString());
                declared_.push_back(prefix);
                ++declared;
            }
        }
        counts_.push_back(declared);
    }
    void Pop() {
        // A Pop with no open element does nothing.
        if (counts_.empty()) return;
        for (qsizetype n = counts_.back(); n > 0; --n) {
            const auto it = bindings_.find(declared_.back());
            it->pop_back();
            // Emptied stacks are erased, so constFind misses any prefix that is no longer bound.
            if (it->isEmpty()) bindings_.erase(it);
            declared_.pop_back();
        }
        counts_.pop_back();
    }
    // True when `qualifiedName` is `local` in the Sparkle namespace.
    bool IsSparkle(QStringView qualifiedName, QLatin1String local) const {
        // Example: "sp:version" with local "version" has its colon at 2 and a matching suffix;
        // "sp" counts only if its innermost binding is the Sparkle URI, while "sparkle" counts
        // even when unbound. A name without a colon never counts.
        const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
        if (colon < 0 || qualifiedName.mid(colon + 1) != local) return false;
        const QStringView prefix = qualifiedName.left(colon);
        if (prefix == kSparklePrefix) return true;
        const auto found = bindings_.constFind(prefix.toString());
        return found != bindings_.cend() && found->back() == kSparkleNamespace;
    }

  private:
    QHash<QString, QStringList> bindings_;
    QStringList declared_;           // prefixes in the order declared
    std::vector<qsizetype> counts_;  // how many each open element declared
};

QUrl ParseUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    // A blank or invalid text yields an empty QUrl, which IsWebUrl rejects.
    QUrl url(trimmed, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

struct ItemDraft {
    QString title;
    QString link;
    QString enclosureUrl;
    QString enclosureVersion;
    QString enclosureShortVersion;
    QString elementVersion;
    QString elementShortVersion;
    bool haveEnclosure = false;

    std::optional<AppcastItem> Finish() const {
        // Enclosure attributes win over child elements. Example: only a shortVersionString "2.1"
        // gives version and displayVersion "2.1"; with no version of either kind the draft yields
        // nullopt and the item is left out.
        const QString shortVersion =
            !enclosureShortVersion.isEmpty() ? enclosureShortVersion : elementShortVersion;
        QString version = !enclosureVersion.isEmpty() ? enclosureVersion : elementVersion;
        if (version.isEmpty()) version = shortVersion;
        if (version.isEmpty()) return std::nullopt;
        AppcastItem item;
        item.title = title;
        item.version = version;
        item.displayVersion = shortVersion.isEmpty() ? version : shortVersion;
        item.link = ParseUrl(link);
        item.enclosureUrl = ParseUrl(enclosureUrl);
        return item;
    }
};

QString MalformedText(const QXmlStreamReader& reader) {
    return QStringLiteral("Die Liste der Aktualisierungen ist fehlerhaft (Zeile %1: %2).")
        .arg(reader.lineNumber())
        .arg(reader.errorString());
}

}  // namespace

bool IsWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // isRelative rules out URLs without a scheme, and the host check rejects forms such as
    // "http:foo".
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl AppcastItem::DownloadPage() const {
    if (IsWebUrl(link)) return link;
    if (IsWebUrl(enclosureUrl)) return enclosureUrl;
    return {};
}

int CompareVersions(const QString& a, const QString& b) {
    const auto ta = Tokenize(a);
    const auto tb = Tokenize(b);
    static const QString zero = QStringLiteral("0");
    // The shorter token list is padded with "0" number tokens. Example: "1.0" against "1.0b1"
    // compares the padding 0 with the word "b"; the number wins, giving 1.
    const VersionToken padding{true, QStringView(zero)};
    const size_t n = std::max(ta.size(), tb.size());
    for (size_t i = 0; i < n; ++i) {
        const VersionToken& x = i < ta.size() ? ta[i] : padding;
        const VersionToken& y = i < tb.size() ? tb[i] : padding;
        int c = 0;
        if (x.number && y.number) {
            c = CompareNumbers(x.text, y.text);
        } else if (x.number != y.number) {
            c = x.number ? 1 : -1;
        } else {
            const int w = x.text.compare(y.text, Qt::CaseInsensitive);
            c = w < 0 ? -1 : (w > 0 ? 1 : 0);
        }
        if (c != 0) return c;
    }
    return 0;
}

std::optional<AppcastItem> NewestItem(const QList<AppcastItem>& items) {
    std::optional<AppcastItem> best;
    for (const auto& item : items) {
        // The strict comparison keeps the first of equal versions.
        if (!best || CompareVersions(item.version, best->version) > 0) best = item;
    }
    return best;
}

AppcastParseResult ParseAppcast(const QByteArray& xml) {
    AppcastParseResult result;
    // The size is checked before anything is parsed.
    if (xml.size() > kMaxAppcastBytes) {
        result.error = QStringLiteral("Die Liste der Aktualisierungen ist zu groß.");
        return result;
    }

    QXmlStreamReader reader(xml);
    // Processing is off so that an undeclared "sparkle:" prefix is not a reader error;
    // PrefixScopes resolves prefixes instead.
    reader.setNamespaceProcessing(false);
    PrefixScopes prefixes;
    int depth = 0;
    int itemDepth = 0;  // depth of the open <item>, 0 outside one
    std::optional<ItemDraft> draft;
    // The field of the draft whose text is being collected, with the text of any elements
    // inside it, and the depth of its element.
    QString* field = nullptr;
    int fieldDepth = 0;

    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Stopping here leaves the reader in error, so the check after the loop discards every
            // item.
            if (++depth > kMaxAppcastDepth) {
                reader.raiseError(QStringLiteral("zu tief verschachtelt"));
                break;
            }
            prefixes.Push(reader.attributes());
            // Inside a collected field, nested elements only add their text; Push has already run,
            // so the later Pop stays balanced.
            if (field) continue;
            const QStringView name = reader.qualifiedName();
            if (depth == 1) {
                if (reader.name() != QLatin1String("rss")) {
                    result.error =
                        QStringLiteral("Die Liste der Aktualisierungen ist kein RSS-Feed.");
                    return result;
                }
                continue;
            }
            // Outside an item only an <item>, at any depth, opens a draft; everything else is
            // skipped.
            if (!draft) {
                if (name == QLatin1String("item")) {
                    draft.emplace();
                    itemDepth = depth;
                }
                continue;
            }
            // Only direct children of the open <item> are read as fields.
            if (depth != itemDepth + 1) continue;
            if (name == QLatin1String("title")) {
                field = &draft->title;
            } else if (name == QLatin1String("link")) {
                field = &draft->link;
            } else if (prefixes.IsSparkle(name, QLatin1String("version"))) {
                field = &draft->elementVersion;
            } else if (prefixes.IsSparkle(name, QLatin1String("shortVersionString"))) {
                field = &draft->elementShortVersion;
            } else if (name == QLatin1String("enclosure") && !draft->haveEnclosure) {
                draft->haveEnclosure = true;
                for (const auto& a : reader.attributes()) {
                    const QStringView q = a.qualifiedName();
                    if (q == QLatin1String("url")) {
                        draft->enclosureUrl = a.value().toString();
                    } else if (prefixes.IsSparkle(q, QLatin1String("version"))) {
                        draft->enclosureVersion = a.value().trimmed().toString();
                    } else if (prefixes.IsSparkle(q, QLatin1String("shortVersionString"))) {
                        draft->enclosureShortVersion = a.value().trimmed().toString();
                    }
                }
            }
            if (field) {
                // Clearing means a repeated element such as a second <title> replaces the earlier
                // text instead of appending to it.
                field->clear();
                fieldDepth = depth;
            }
        } else if (reader.isCharacters() || reader.isEntityReference()) {
            if (field) field->append(reader.text());
        } else if (reader.isEndElement()) {
            // The field ends only at its own end element; the end elements of nested markup leave
            // it open.
            if (field && depth == fieldDepth) {
                *field = field->trimmed();
                field = nullptr;
            }
            // The field, being deeper, has already closed here, so Finish sees trimmed text.
            if (draft && depth == itemDepth) {
                if (auto item = draft->Finish()) result.items << *item;
                draft.reset();
                itemDepth = 0;
            }
            // Pop runs before depth drops, matching the Push of this element.
            prefixes.Pop();
            --depth;
        }
    }
    // Any reader error discards the items gathered so far, so a truncated feed yields no partial
    // list.
    if (reader.hasError()) {
        result.items.clear();
        result.error = MalformedText(reader);
    }
    return result;
}

}  // namespace rb
