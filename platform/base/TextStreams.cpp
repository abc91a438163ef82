#include "platform/base/TextStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/base/PathBytes.h"
#include "platform/base/RegularFile.h"
#include "platform/base/RuntimeException.h"
#include "platform/base/Strings.h"

namespace rb {

namespace {

// A QFile over the open descriptor `fd`, which it then owns; nullptr (and `fd` closed) when
// Qt does not take it.
std::unique_ptr<QFile> AdoptDescriptor(int fd, QIODevice::OpenMode mode) {
    auto file = std::make_unique<QFile>();
    if (file->open(fd, mode, QFileDevice::AutoCloseHandle)) return file;
    ::close(fd);
    return nullptr;
}

}  // namespace

std::unique_ptr<TextInputStream> TextInputStream::Open(const QString& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return nullptr;
    auto file = AdoptDescriptor(fd, QIODevice::ReadOnly);
    return file ? std::make_unique<TextInputStream>(std::move(file)) : nullptr;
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
    // An open stream always has its file open: Create hands out no other.
    if (state_ != State::Open) throw IOException(QStringLiteral("The file is closed."));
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
    bool written = file_->flush();
    QString error = file_->errorString();
    const qint64 length = file_->pos();
    file_->close();
    written = written && file_->error() == QFileDevice::NoError;
    // Written in place: the earlier file's tail beyond the new text goes.
    if (written && target_.way == Way::InPlace && ::ftruncate(target_.fd, length) != 0) {
        written = false;
        error = QString::fromLocal8Bit(std::strerror(errno));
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

std::unique_ptr<TextOutputStream> TextOutputStream::Create(const QString& path) {
    const QByteArray native = EncodePath(path);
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
            target.way = Way::Replace;
            target.fd = fd;
            target.temporary = temporary;
            return made(std::move(target));
        }
    }
    // A file with other names (which all see the new text only so), or no room for a temporary
    // file beside it (a folder only the file in it may be written, a full disk): written in
    // place, with the earlier content kept to be put back should the save fail.
    if (st.st_size > kMostKeptInMemory) return nullptr;
    target.way = Way::InPlace;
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

}  // namespace rb
