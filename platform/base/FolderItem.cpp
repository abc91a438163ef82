/*
 * Implements FolderItem with POSIX calls on a path's exact bytes. Each text path goes through
 * EncodePath before a call, names read back go through DecodePath, and the helpers that stat, read
 * attributes or open folders call WillReadVolume first. The only state kept between calls is the
 * folder listing: Count builds a sorted Listing in listing_, stamped with the folder's stat, and
 * TrueItem numbers entries from it, rebuilding only when there is none. Child, Parent and TrueItem
 * hand out new items, and TrueItem's items are taken as themselves. The Mac forms map paths to and
 * from the folder MacRoot gives.
 */
#include "platform/base/FolderItem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/base/AppleDouble.h"
#include "platform/base/PathBytes.h"
#include "platform/base/Picture.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/TextStreams.h"
#include "platform/base/VolumeReader.h"

namespace rb {

namespace {

// The outcome of one stat or lstat; st is meaningful only when exists is true.
struct StatResult {
    bool exists = false;
    struct stat st {};
};

// followLinks picks stat, which follows a link to its target, or lstat, which reads the link
// itself. Any failure, including a dangling link under stat, reads as not existing.
StatResult StatPath(const QString& path, bool followLinks) {
    StatResult r;
    const QByteArray native = EncodePath(path);
    WillReadVolume(native);
    r.exists =
        (followLinks ? ::stat(native.constData(), &r.st) : ::lstat(native.constData(), &r.st)) == 0;
    return r;
}

// Two stats are one unchanged folder when device, inode, and the modification and change times
// agree to the nanosecond. Adding, removing or renaming an entry updates the folder's times, so
// such a change breaks the match.
bool SameStamp(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// nullopt when the attribute is missing or the call fails. An attribute longer than the 64-byte
// buffer makes getxattr fail with ERANGE, so it also reads as missing.
std::optional<QByteArray> ReadXattr(const QString& path, const char* name, bool followLinks) {
    const QByteArray native = EncodePath(path);
    WillReadVolume(native);
    char buffer[64];
    const ssize_t n = followLinks ? ::getxattr(native.constData(), name, buffer, sizeof buffer)
                                  : ::lgetxattr(native.constData(), name, buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    return QByteArray(buffer, static_cast<qsizetype>(n));
}

// The last part of `path`; the path itself when it has no "/".
QString LastPart(const QString& path) {
    // For "/a/b" the slash at index 2 gives mid(3), which is "b".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder part of a cleaned absolute or relative `path` ("/" for "/x", "." for "x").
QString FolderPart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral(".");
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

// `path` made absolute against the working folder, as bytes allow.
QString MakeAbsolute(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) return path;
    // When the working folder's path does not fit the 4096-byte buffer, getcwd returns null and
    // the path is taken from "/" instead. The result is cleaned, so "../x" from "/home/u" becomes
    // "/home/x".
    char buffer[4096];
    const char* cwd = ::getcwd(buffer, sizeof buffer);
    const QString base = cwd ? DecodePath(QByteArray(cwd)) : QStringLiteral("/");
    return QDir::cleanPath(base + QLatin1Char('/') + path);
}

// Gives the Finder's form of a name: ":" in a POSIX name shows as "/". A folder ending in ".app"
// loses that ending only when something precedes it, so "Mail.app" shows as "Mail" but a folder
// named ".app" keeps its name.
QString DisplayNameOf(const QString& name, bool isDirectory) {
    QString shown = name;
    shown.replace(QLatin1Char(':'), QLatin1Char('/'));
    if (isDirectory && shown.size() > 4 &&
        shown.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        shown.chop(4);
    return shown;
}

// The part of `path` below `root`, with a leading "/"; nullopt when `path` is not under it.
std::optional<QString> BelowRoot(const QString& path, const QString& root) {
    // Under the root "/", every absolute path counts as below it and comes back unchanged.
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/')) ? std::optional(path) : std::nullopt;
    if (path == root) return QStringLiteral("/");
    // Requiring the "/" after root keeps siblings apart: with root "/mnt/mac", "/mnt/mac/Users"
    // gives "/Users", but "/mnt/macx" gives nullopt.
    if (path.startsWith(root + QLatin1Char('/'))) return path.mid(root.size());
    return std::nullopt;
}

}  // namespace

// A folder's names as read once, plus the folder's stat at that moment, which Entries compares to
// decide whether the names are still current.
struct FolderItem::Listing {
    struct stat stamp {};
    QStringList names;
};

// cleanPath drops doubled and trailing slashes and resolves "." and ".." textually, so
// "a//b/../c/" is stored as "a/c". Name and Parent rely on that form.
FolderItem::FolderItem(QString path, bool followLinks)
    : path_(QDir::cleanPath(path)), followLinks_(followLinks) {}

QString FolderItem::Name() const {
    return LastPart(path_);
}

QString FolderItem::AbsolutePath() const {
    return MakeAbsolute(path_);
}

quint64 FolderItem::Length() const {
    // Always follows links, also for an item taken as itself, so a link reports its target's size.
    const StatResult r = StatPath(path_, true);
    return r.exists ? static_cast<quint64>(r.st.st_size) : 0;
}

std::optional<Date> FolderItem::CreationDate() const {
    const auto created = ReadFileDates(path_).created;
    return created ? std::optional<Date>(Date(*created)) : std::nullopt;
}

std::optional<Date> FolderItem::ModificationDate() const {
    const auto modified = ReadFileDates(path_).modified;
    return modified ? std::optional<Date>(Date(*modified)) : std::nullopt;
}

bool FolderItem::Delete() const {
    const QByteArray native = EncodePath(path_);
    // Directory decides which call is made, following links as the item does. rmdir removes only
    // an empty folder, so a folder with entries gives false.
    if (Directory()) return ::rmdir(native.constData()) == 0;
    return ::unlink(native.constData()) == 0;
}

bool FolderItem::Exists() const {
    return StatPath(path_, followLinks_).exists;
}

bool FolderItem::Directory() const {
    const StatResult r = StatPath(path_, followLinks_);
    return r.exists && S_ISDIR(r.st.st_mode);
}

bool FolderItem::Visible() const {
    return !Name().startsWith(QLatin1Char('.'));
}

FolderItemPtr FolderItem::Child(const QString& name) const {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || !Directory())
        return nullptr;
    const QString exact = JoinPath(path_, name);
    // Uses lstat, so an entry of exactly this name counts even when it is a dangling link.
    if (StatPath(exact, false).exists) return std::make_shared<FolderItem>(exact, followLinks_);
    // The Mac's file system ignores case: without an entry of that exact name, one whose name
    // differs only in case is the child (the first in listing order when there are several).
    std::optional<QString> match;
    WillReadVolume(EncodePath(path_));
    if (DIR* dir = ::opendir(EncodePath(path_).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QString candidate = DecodePath(QByteArray(entry->d_name));
            if (candidate.compare(name, Qt::CaseInsensitive) != 0) continue;
            // Of several names that match ignoring case, the one that sorts first by UTF-16 code
            // units is kept, so the choice does not depend on readdir order. With no match the
            // exact path is used, and it need not exist.
            if (!match || candidate < *match) match = candidate;
        }
        ::closedir(dir);
    }
    return std::make_shared<FolderItem>(match ? JoinPath(path_, *match) : exact, followLinks_);
}

FolderItemPtr FolderItem::Parent() const {
    // An empty path and "/" have no parent.
    if (path_ == QLatin1String("/") || path_.isEmpty()) return nullptr;
    // A relative path is made absolute first, so the Parent of "x" is the working folder rather
    // than ".".
    const QString parent = FolderPart(MakeAbsolute(path_));
    if (parent == path_) return nullptr;
    // The folder a walk came through is a folder, even where it was reached by a link.
    return FolderItem::Make(parent);
}

const FolderItem::Listing* FolderItem::Entries(bool fresh) const {
    const StatResult r = StatPath(path_, followLinks_);
    if (!r.exists || !S_ISDIR(r.st.st_mode)) {
        listing_.reset();
        return nullptr;
    }
    // A listing is reused only for a non-fresh request while the folder's stamp is unchanged;
    // Count always asks for a fresh one.
    if (!fresh && listing_ && SameStamp(listing_->stamp, r.st)) return listing_.get();

    auto listing = std::make_shared<Listing>();
    // The stamp is taken before reading, so a change during the read leaves a stamp that no longer
    // matches, and the next non-fresh call reads again.
    listing->stamp = r.st;
    WillReadVolume(EncodePath(path_));
    DIR* dir = ::opendir(EncodePath(path_).constData());
    if (dir == nullptr) {
        listing_.reset();
        return nullptr;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
        listing->names.push_back(DecodePath(QByteArray(n)));
        // Progress is reported after every 4096 names and once at the end, so a very large folder
        // reports while it is being read.
        if (listing->names.size() % 4096 == 0) VolumeReadProgress();
    }
    ::closedir(dir);
    VolumeReadProgress();

    // An AppleDouble name is dropped only when its subject is in the same listing: "._a" goes when
    // "a" exists, and stays as an entry of its own when "a" does not.
    const QSet<QString> present(listing->names.cbegin(), listing->names.cend());
    listing->names.removeIf([&present](const QString& name) {
        const QString subject = AppleDoubleSubject(name);
        return !subject.isEmpty() && present.contains(subject);
    });
    std::sort(listing->names.begin(), listing->names.end(), [](const QString& a, const QString& b) {
        // Names are ordered ignoring case, and names equal except for case are ordered by code
        // units. So "a" and "A" always come in the same order and the numbering is stable.
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // The new listing replaces the old one, which is freed here.
    listing_ = std::move(listing);
    return listing_.get();
}

int FolderItem::Count() const {
    // fresh=true means every Count rereads the folder, and TrueItem numbers entries against what
    // this read found.
    const Listing* l = Entries(true);
    return l ? static_cast<int>(l->names.size()) : 0;
}

FolderItemPtr FolderItem::TrueItem(int index) const {
    // The listing Count made: changes since then wait for the next Count, so a walk over a
    // folder that keeps changing reads it once and not once per entry.
    const Listing* l = listing_ ? listing_.get() : Entries(false);
    // index is 1-based: with three names, 1 to 3 are valid, while 0 or 4 give nullptr.
    if (l == nullptr || index < 1 || index > l->names.size()) return nullptr;
    // false means the entry is taken as itself, so a link in the folder is not followed.
    return std::make_shared<FolderItem>(JoinPath(path_, l->names[index - 1]), false);
}

QString FolderItem::MacType() const {
    const StatResult r = StatPath(path_, followLinks_);
    // A missing item or a folder has no type; this check follows links as the item does.
    if (!r.exists || S_ISDIR(r.st.st_mode)) return {};
    for (const char* name :
         {"com.apple.FinderInfo", "osx.com.apple.FinderInfo", "user.com.apple.FinderInfo"}) {
        if (auto info = ReadXattr(path_, name, followLinks_))
            return TypeFromFinderInfo(*info).value_or(QString());
    }
    // The companion "._name" sits in the same folder as the item.
    const QString companion = JoinPath(FolderPart(path_), AppleDoubleCompanion(Name()));
    if (auto info = ReadAppleDoubleFinderInfo(companion))
        return TypeFromFinderInfo(*info).value_or(QString());
    return {};
}

QString FolderItem::URLPath() const {
    QString path = path_;
    if (Directory() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    // When EncodePath gives the same bytes as plain UTF-8, Qt builds the URL. Otherwise the raw
    // bytes are percent-encoded, leaving "/", ":", "@" and the listed sub-delimiters literal, so a
    // byte 0xE9 carried as U+DCE9 becomes "%E9".
    if (EncodePath(path) == path.toUtf8())
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // Bytes that are no UTF-8 have no text form in a URL: each is percent-encoded as it is,
    // so two names that differ only there keep two keys.
    return QStringLiteral("file://") +
           QString::fromLatin1(EncodePath(path).toPercentEncoding("/!$&'()*+,;=:@"));
}

QString FolderItem::UnixpathMBS() const {
    // With root "/mnt/mac", "/mnt/mac/Users/a" gives "/Users/a" and the root itself gives "/". A
    // path outside the root comes back absolute.
    const QString absolute = MakeAbsolute(path_);
    return BelowRoot(absolute, MacRoot()).value_or(absolute);
}

QString FolderItem::ShellPath() const {
    QString quoted = path_;
    // Single quotes stop the shell from interpreting anything. A quote inside the path ends the
    // quoting, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString FolderItem::DisplayName() const {
    // Directory decides whether ".app" is dropped; DisplayPath then shows carried bytes as U+FFFD.
    return DisplayPath(DisplayNameOf(Name(), Directory()));
}

QString FolderItem::DisplayPathMBS(const QString& delimiter) const {
    const QString absolute = MakeAbsolute(path_);
    const QString root = MacRoot();
    const std::optional<QString> below = BelowRoot(absolute, root);
    // Under the Mac root, the walk starts at the root and the root folder's name leads the result.
    // Outside it, the walk starts at "/" with nothing in front, so the result begins with the
    // delimiter.
    QString base = below ? root : QStringLiteral("/");
    const QString rest = below ? *below : absolute;
    QString shown = base == QLatin1String("/") ? QString() : DisplayNameOf(LastPart(base), true);
    QString walked = base;
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked = JoinPath(walked, part);
        // Only a part ending in ".app" can change its display form, so only such parts are checked
        // on disk. The item itself uses its own link rule, while intermediate folders are
        // resolved.
        const bool isDirectory = part.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) &&
                                 (walked == path_ ? Directory() : FolderItem(walked).Directory());
        shown += delimiter + DisplayNameOf(part, isDirectory);
    }
    // With root "/mnt/Mac HD" and delimiter ":", the folder "/mnt/Mac HD/Applications/Mail.app"
    // shows as "Mac HD:Applications:Mail".
    return DisplayPath(shown);
}

std::unique_ptr<TextInputStream> FolderItem::OpenAsTextFile() const {
    return TextInputStream::Open(path_);
}

std::unique_ptr<TextOutputStream> FolderItem::CreateTextFile() const {
    return TextOutputStream::Create(path_);
}

std::shared_ptr<Picture> FolderItem::OpenAsPicture() const {
    QImage image = ReadPictureFile(path_);
    // A file that neither the named nor the detecting reader can read gives a null image, and so
    // nullptr.
    if (image.isNull()) return nullptr;
    return std::make_shared<Picture>(std::move(image));
}
FolderItemPtr MacPathItem(const QString& macPath) {
    // ".." drops the last part and drops nothing at the top, so "/../Applications/./Mail.app"
    // gives the root joined with "Applications/Mail.app".
    QStringList parts;
    for (const QString& part : macPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    const QString root = MacRoot();
    // A path with no parts left, such as "/" or "/..", is the root itself.
    if (parts.isEmpty()) return FolderItem::Make(root);
    return FolderItem::Make(JoinPath(root, parts.join(QLatin1Char('/'))));
}

FolderItemPtr GetFolderItem(const QString& path, int pathMode) {
    constexpr int kPathModeShell = 1;
    // Only mode 1 with an absolute path is handled.
    if (pathMode != kPathModeShell || !path.startsWith(QLatin1Char('/'))) return nullptr;
    return MacPathItem(path);
}

FolderItemPtr SpecialFolder::Applications() {
    FolderItemPtr folder = MacPathItem(QStringLiteral("/Applications"));
    // Directory follows links, so a link to a folder counts as present.
    return folder->Directory() ? folder : nullptr;
}

}  // namespace rb
