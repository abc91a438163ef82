#include "platform/base/FolderItem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/base/PathBytes.h"
#include "platform/base/Picture.h"
#include "platform/base/RuntimeException.h"
#include "platform/base/Services.h"
#include "platform/base/Strings.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/VolumeReader.h"

namespace rb {

namespace {

// A descriptor of the regular file at `path`, or -1. The type is checked before opening, so a
// device is never opened, and again on the descriptor, so a swap in between is caught.
// O_NONBLOCK keeps a FIFO swapped in from blocking the open.
int OpenRegular(const QString& path) {
    const QByteArray native = EncodePath(path);
    WillReadVolume(native);
    struct stat st {};
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A QFile over the open descriptor `fd`, which it then owns; nullptr (and `fd` closed) when
// Qt does not take it.
std::unique_ptr<QFile> AdoptDescriptor(int fd, QIODevice::OpenMode mode) {
    auto file = std::make_unique<QFile>();
    if (file->open(fd, mode, QFileDevice::AutoCloseHandle)) return file;
    ::close(fd);
    return nullptr;
}

}  // namespace

RegularFileReader::RegularFileReader(const QString& path)
    : fd_(OpenRegular(path)), path_(EncodePath(path)) {
    if (fd_ >= 0 && ::fstat(fd_, &status_) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RegularFileReader::~RegularFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

QByteArray RegularFileReader::Read(qint64 offset, qint64 length) const {
    if (fd_ < 0 || length <= 0) return {};
    WillReadVolume(path_);
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + filled,
                                  static_cast<size_t>(bytes.size() - filled), offset + filled);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += n;
    }
    bytes.truncate(filled);
    return bytes;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes) {
    const int fd = OpenRegular(path);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (maxBytes < 0 || ::fstat(fd, &st) != 0 || st.st_size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    // The size may change while reading; one byte beyond the bound tells a file that grew.
    QByteArray bytes(static_cast<qsizetype>(std::min<qint64>(st.st_size, maxBytes) + 1),
                     Qt::Uninitialized);
    qsizetype filled = 0;
    bool failed = false;
    while (filled <= maxBytes) {
        if (filled == bytes.size())
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(filled * 2, maxBytes + 1)));
        const ssize_t n =
            ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (n < 0 && errno == EINTR) continue;
        failed = n < 0;
        if (n <= 0) break;
        filled += n;
    }
    ::close(fd);
    if (failed || filled > maxBytes) return std::nullopt;
    bytes.truncate(filled);
    return bytes;
}

QByteArray TextInputStream::ReadAll() {
    return file_ && file_->isOpen() ? file_->readAll() : QByteArray();
}

QString TextInputStream::ReadLine() {
    if (!file_ || !file_->isOpen()) return {};
    QByteArray line;
    char c = 0;
    while (file_->getChar(&c)) {
        if (c == '\n') break;
        if (c == '\r') {
            char next = 0;
            if (file_->peek(&next, 1) == 1 && next == '\n') file_->getChar(&next);
            break;
        }
        line += c;
    }
    return QString::fromLatin1(line);
}

bool TextInputStream::EndOfFile() const {
    return !file_ || !file_->isOpen() || file_->atEnd();
}

void TextInputStream::Close() {
    if (file_) file_->close();
}

TextOutputStream::TextOutputStream(Target target) : target_(std::move(target)) {
    auto file = std::make_unique<QFile>();
    if (file->open(target_.fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        file_ = std::move(file);
}

TextOutputStream::~TextOutputStream() {
    if (state_ == State::Open) Undo();
}

void TextOutputStream::CloseDescriptor() {
    if (target_.fd >= 0) ::close(target_.fd);
    target_.fd = -1;
}

namespace {

bool WriteAllAt(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The same file (device and inode) as the descriptor `fd` is at `path`, not following a link.
bool StillAt(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat there {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &there) == 0 &&
           opened.st_dev == there.st_dev && opened.st_ino == there.st_ino;
}

}  // namespace

void TextOutputStream::Undo() {
    state_ = State::Undone;
    // Whatever Qt still buffers goes out before the earlier state is put back, never after.
    if (file_) file_->close();
    switch (target_.way) {
        case Way::Create:
            if (target_.fd >= 0 && StillAt(target_.fd, target_.path))
                ::unlink(target_.path.constData());
            break;
        case Way::Replace:
            ::unlink(target_.temporary.constData());
            break;
        case Way::InPlace:
            // Only bytes the earlier file held are written back, into room it already had, so
            // this does not need the space that was missing.
            if (target_.fd >= 0 && WriteAllAt(target_.fd, target_.earlier) &&
                ::ftruncate(target_.fd, target_.status.st_size) == 0) {
                const struct timespec times[2] = {target_.status.st_atim, target_.status.st_mtim};
                ::futimens(target_.fd, times);
            }
            break;
    }
    CloseDescriptor();
}

void TextOutputStream::WriteLine(const QString& text) {
    if (state_ != State::Open || !file_ || !file_->isOpen())
        throw IOException(QStringLiteral("The file is closed."));
    const QByteArray bytes = (text + EndOfLine()).toUtf8();
    if (file_->write(bytes) != bytes.size()) {
        // Bytes may be lost already; what follows must not pass for the whole text.
        const QString error = file_->errorString();
        Undo();
        throw IOException(error);
    }
}

void TextOutputStream::Close() {
    if (state_ == State::Saved) return;
    if (state_ == State::Undone)
        throw IOException(QStringLiteral("The file could not be written."));
    QString error = QStringLiteral("The file is closed.");
    bool written = false;
    if (file_ && file_->isOpen()) {
        written = file_->flush();
        error = file_->errorString();
        const qint64 length = file_->pos();
        file_->close();
        written = written && file_->error() == QFileDevice::NoError;
        // Written in place: the earlier file's tail beyond the new text goes.
        if (written && target_.way == Way::InPlace && ::ftruncate(target_.fd, length) != 0) {
            written = false;
            error = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    if (!written) {
        Undo();
        throw IOException(error);
    }
    if (target_.way == Way::Replace &&
        ::rename(target_.temporary.constData(), target_.path.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        Undo();
        throw IOException(why);
    }
    state_ = State::Saved;
    CloseDescriptor();
}

QString AppleDoubleSubject(const QString& name) {
    return name.startsWith(QLatin1String("._")) ? name.mid(2) : QString();
}

QString AppleDoubleCompanion(const QString& name) {
    return QLatin1String("._") + name;
}

FileDates ReadFileDates(const QString& path) {
    FileDates dates;
    struct statx info {};
    if (statx(AT_FDCWD, EncodePath(path).constData(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return dates;
    const auto toDate = [](const struct statx_timestamp& t) {
        return QDateTime::fromMSecsSinceEpoch(t.tv_sec * 1000 + t.tv_nsec / 1000000);
    };
    if ((info.stx_mask & STATX_BTIME) != 0) dates.created = toDate(info.stx_btime);
    if ((info.stx_mask & STATX_MTIME) != 0) dates.modified = toDate(info.stx_mtime);
    return dates;
}

namespace {

struct StatResult {
    bool exists = false;
    struct stat st {};
};

StatResult StatPath(const QString& path, bool followLinks) {
    StatResult r;
    const QByteArray native = EncodePath(path);
    WillReadVolume(native);
    r.exists =
        (followLinks ? ::stat(native.constData(), &r.st) : ::lstat(native.constData(), &r.st)) == 0;
    return r;
}

bool SameStamp(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

quint32 BigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// The file type from Finder-information bytes; nullopt when there are fewer than four.
std::optional<QString> TypeFromFinderInfo(const QByteArray& info) {
    if (info.size() < 4) return std::nullopt;
    if (BigEndian32(info.constData()) == 0) return QString();
    return QString::fromLatin1(info.constData(), 4);
}

std::optional<QByteArray> ReadXattr(const QString& path, const char* name, bool followLinks) {
    const QByteArray native = EncodePath(path);
    WillReadVolume(native);
    char buffer[64];
    const ssize_t n = followLinks ? ::getxattr(native.constData(), name, buffer, sizeof buffer)
                                  : ::lgetxattr(native.constData(), name, buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    return QByteArray(buffer, static_cast<qsizetype>(n));
}

// The Finder-information entry (entry id 9) of an AppleDouble file. Only the header, the
// table up to that entry and the entry itself are read; a table that claims more entries than
// any Mac writes is not searched beyond the first few, so a hostile companion costs little.
std::optional<QByteArray> ReadAppleDoubleFinderInfo(const QString& path) {
    constexpr quint32 kAppleDoubleMagic = 0x00051607;
    constexpr quint32 kFinderInfoId = 9;
    constexpr int kHeaderSize = 26;
    constexpr int kEntrySize = 12;
    constexpr int kMaxEntriesLooked = 16;
    constexpr int kFinderInfoBytes = 32;
    // Only a regular file is opened: a FIFO or device named "._x" must not hold up a walk.
    const RegularFileReader file(path);
    const QByteArray header = file.Read(0, kHeaderSize);
    if (header.size() < kHeaderSize || BigEndian32(header.constData()) != kAppleDoubleMagic)
        return std::nullopt;
    const auto* u = reinterpret_cast<const unsigned char*>(header.constData());
    const int entries = std::min((u[24] << 8) | u[25], kMaxEntriesLooked);
    // A table cut short is read as far as it goes.
    const QByteArray table = file.Read(kHeaderSize, qint64(entries) * kEntrySize);
    for (qsizetype at = 0; at + kEntrySize <= table.size(); at += kEntrySize) {
        const char* e = table.constData() + at;
        if (BigEndian32(e) != kFinderInfoId) continue;
        // What lies within the file is taken, as a short read of the entry would give it.
        return file.Read(BigEndian32(e + 4),
                         std::min<quint32>(BigEndian32(e + 8), kFinderInfoBytes));
    }
    return std::nullopt;
}

// The last part of `path`; the path itself when it has no "/".
QString LastPart(const QString& path) {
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
    char buffer[4096];
    const char* cwd = ::getcwd(buffer, sizeof buffer);
    const QString base = cwd ? DecodePath(QByteArray(cwd)) : QStringLiteral("/");
    return QDir::cleanPath(base + QLatin1Char('/') + path);
}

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
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/')) ? std::optional(path) : std::nullopt;
    if (path == root) return QStringLiteral("/");
    if (path.startsWith(root + QLatin1Char('/'))) return path.mid(root.size());
    return std::nullopt;
}

}  // namespace

struct FolderItem::Listing {
    struct stat stamp {};
    QStringList names;
};

FolderItem::FolderItem(QString path, bool followLinks)
    : path_(QDir::cleanPath(path)), followLinks_(followLinks) {}

QString FolderItem::Name() const {
    return LastPart(path_);
}

QString FolderItem::AbsolutePath() const {
    return MakeAbsolute(path_);
}

quint64 FolderItem::Length() const {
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
    if (StatPath(exact, false).exists) return std::make_shared<FolderItem>(exact, followLinks_);
    // The Mac's file system ignores case: without an entry of that exact name, one whose name
    // differs only in case is the child (the first in listing order when there are several).
    std::optional<QString> match;
    WillReadVolume(EncodePath(path_));
    if (DIR* dir = ::opendir(EncodePath(path_).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QString candidate = DecodePath(QByteArray(entry->d_name));
            if (candidate.compare(name, Qt::CaseInsensitive) != 0) continue;
            if (!match || candidate < *match) match = candidate;
        }
        ::closedir(dir);
    }
    return std::make_shared<FolderItem>(match ? JoinPath(path_, *match) : exact, followLinks_);
}

FolderItemPtr FolderItem::Parent() const {
    if (path_ == QLatin1String("/") || path_.isEmpty()) return nullptr;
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
    if (!fresh && listing_ && SameStamp(listing_->stamp, r.st)) return listing_.get();

    auto listing = std::make_shared<Listing>();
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
        if (listing->names.size() % 4096 == 0) VolumeReadProgress();
    }
    ::closedir(dir);
    VolumeReadProgress();

    const QSet<QString> present(listing->names.cbegin(), listing->names.cend());
    listing->names.removeIf([&present](const QString& name) {
        const QString subject = AppleDoubleSubject(name);
        return !subject.isEmpty() && present.contains(subject);
    });
    std::sort(listing->names.begin(), listing->names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    listing_ = std::move(listing);
    return listing_.get();
}

int FolderItem::Count() const {
    const Listing* l = Entries(true);
    return l ? static_cast<int>(l->names.size()) : 0;
}

FolderItemPtr FolderItem::TrueItem(int index) const {
    // The listing Count made: changes since then wait for the next Count, so a walk over a
    // folder that keeps changing reads it once and not once per entry.
    const Listing* l = listing_ ? listing_.get() : Entries(false);
    if (l == nullptr || index < 1 || index > l->names.size()) return nullptr;
    return std::make_shared<FolderItem>(JoinPath(path_, l->names[index - 1]), false);
}

QString FolderItem::MacType() const {
    const StatResult r = StatPath(path_, followLinks_);
    if (!r.exists || S_ISDIR(r.st.st_mode)) return {};
    for (const char* name :
         {"com.apple.FinderInfo", "osx.com.apple.FinderInfo", "user.com.apple.FinderInfo"}) {
        if (auto info = ReadXattr(path_, name, followLinks_))
            return TypeFromFinderInfo(*info).value_or(QString());
    }
    const QString companion = JoinPath(FolderPart(path_), AppleDoubleCompanion(Name()));
    if (auto info = ReadAppleDoubleFinderInfo(companion))
        return TypeFromFinderInfo(*info).value_or(QString());
    return {};
}

QString FolderItem::URLPath() const {
    QString path = path_;
    if (Directory() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    if (EncodePath(path) == path.toUtf8())
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // Bytes that are no UTF-8 have no text form in a URL: each is percent-encoded as it is,
    // so two names that differ only there keep two keys.
    return QStringLiteral("file://") +
           QString::fromLatin1(EncodePath(path).toPercentEncoding("/!$&'()*+,;=:@"));
}

QString FolderItem::UnixpathMBS() const {
    const QString absolute = MakeAbsolute(path_);
    return BelowRoot(absolute, MacRoot()).value_or(absolute);
}

QString FolderItem::ShellPath() const {
    QString quoted = path_;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString FolderItem::DisplayName() const {
    return DisplayPath(DisplayNameOf(Name(), Directory()));
}

QString FolderItem::DisplayPathMBS(const QString& delimiter) const {
    const QString absolute = MakeAbsolute(path_);
    const QString root = MacRoot();
    const std::optional<QString> below = BelowRoot(absolute, root);
    QString base = below ? root : QStringLiteral("/");
    const QString rest = below ? *below : absolute;
    QString shown = base == QLatin1String("/") ? QString() : DisplayNameOf(LastPart(base), true);
    QString walked = base;
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked = JoinPath(walked, part);
        const bool isDirectory = part.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) &&
                                 (walked == path_ ? Directory() : FolderItem(walked).Directory());
        shown += delimiter + DisplayNameOf(part, isDirectory);
    }
    return DisplayPath(shown);
}

std::unique_ptr<TextInputStream> FolderItem::OpenAsTextFile() const {
    const int fd = OpenRegular(path_);
    if (fd < 0) return nullptr;
    auto file = AdoptDescriptor(fd, QIODevice::ReadOnly);
    return file ? std::make_unique<TextInputStream>(std::move(file)) : nullptr;
}

namespace {

// The path a chain of links at `path` ends in, the missing name a dangling link names included;
// empty for a loop.
QByteArray FollowLinks(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size()) return {};
        target.truncate(n);
        path = target.startsWith('/') ? target : path.left(path.lastIndexOf('/') + 1) + target;
    }
    return {};
}

// Whether the user may write the existing file `st` at `path`. Root may write any file, so for
// root the owner's write bit decides: a file its owner may not write is taken as read-only.
bool MayWrite(const QByteArray& path, const struct stat& st) {
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0) return false;
    return ::geteuid() != 0 || (st.st_mode & S_IWUSR) != 0;
}

// Above this an earlier file's content is not held in memory to be put back.
constexpr off_t kMostKeptInMemory = 64 * 1024 * 1024;

}  // namespace

std::unique_ptr<TextOutputStream> FolderItem::CreateTextFile() const {
    const QByteArray native = EncodePath(path_);
    if (native.isEmpty()) return nullptr;
    const auto made = [](TextOutputStream::Target target) -> std::unique_ptr<TextOutputStream> {
        std::unique_ptr<TextOutputStream> stream(new TextOutputStream(std::move(target)));
        return stream->file_ ? std::move(stream) : nullptr;  // else destroyed, so undone
    };
    TextOutputStream::Target target;
    // Only a regular file is written: anything else already there (a FIFO, a device, a
    // socket) is refused before it is opened, and again on the descriptor should one have
    // been swapped in; O_NONBLOCK keeps such a FIFO from holding up the open.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno != ENOENT) return nullptr;
        // A new file, where the path (or the dangling link there) leads; created here, so a
        // failure removes it again.
        target.path = FollowLinks(native);
        if (target.path.isEmpty()) return nullptr;
        target.fd = ::open(target.path.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (target.fd < 0) return nullptr;
        return made(std::move(target));
    }
    if (!S_ISREG(st.st_mode) || !MayWrite(native, st)) return nullptr;
    char real[PATH_MAX];
    if (::realpath(native.constData(), real) == nullptr) return nullptr;
    target.path = real;
    // Usually the new text goes to a temporary file beside the earlier one (beside the file a
    // link leads to), renamed over it at Close. Its name is short, so beside the longest names
    // too.
    if (st.st_nlink == 1) {
        QByteArray temporary =
            target.path.left(target.path.lastIndexOf('/') + 1) + ".kelvaro-XXXXXX";
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::fchmod(fd, st.st_mode & 07777);
            target.way = TextOutputStream::Way::Replace;
            target.fd = fd;
            target.temporary = temporary;
            return made(std::move(target));
        }
    }
    // A file with other names (which all see the new text only so), or no room for a temporary
    // file beside it (a folder only the file in it may be written, a full disk): written in
    // place, with the earlier content kept to be put back should the save fail.
    if (st.st_size > kMostKeptInMemory) return nullptr;
    target.way = TextOutputStream::Way::InPlace;
    target.fd = ::open(target.path.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (target.fd < 0) return nullptr;
    struct stat opened {};
    if (::fstat(target.fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_dev != st.st_dev || opened.st_ino != st.st_ino ||
        opened.st_size > kMostKeptInMemory) {
        ::close(target.fd);
        return nullptr;
    }
    target.status = opened;
    target.earlier = QByteArray(qsizetype(opened.st_size), Qt::Uninitialized);
    for (qsizetype done = 0; done < target.earlier.size();) {
        const ssize_t n = ::pread(target.fd, target.earlier.data() + done,
                                  size_t(target.earlier.size() - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(target.fd);
            return nullptr;
        }
        done += n;
    }
    return made(std::move(target));
}

std::shared_ptr<Picture> FolderItem::OpenAsPicture() const {
    QImage image = ReadPictureFile(path_);
    if (image.isNull()) return nullptr;
    return std::make_shared<Picture>(std::move(image));
}

QString ExecutablePath() {
    const QString& installed = CurrentServices().executablePath;
    return installed.isEmpty() ? QCoreApplication::applicationFilePath() : installed;
}

FolderItemPtr MacPathItem(const QString& macPath) {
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
    if (parts.isEmpty()) return FolderItem::Make(root);
    return FolderItem::Make(JoinPath(root, parts.join(QLatin1Char('/'))));
}

FolderItemPtr GetFolderItem(const QString& path, int pathMode) {
    constexpr int kPathModeShell = 1;
    if (pathMode != kPathModeShell || !path.startsWith(QLatin1Char('/'))) return nullptr;
    return MacPathItem(path);
}

FolderItemPtr SpecialFolder::Applications() {
    FolderItemPtr folder = MacPathItem(QStringLiteral("/Applications"));
    return folder->Directory() ? folder : nullptr;
}

FolderItemPtr Volume(int index) {
    if (index != 0) return nullptr;
    return FolderItem::Make(MacRoot());
}

}  // namespace rb
