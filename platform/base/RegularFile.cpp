#include "platform/base/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/base/PathBytes.h"
#include "platform/base/VolumeReader.h"

namespace rb {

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

// The type is checked before opening, so a device is never opened, and again on the
// descriptor, so a swap in between is caught. O_NONBLOCK keeps a FIFO swapped in from blocking
// the open.
int OpenRegularFile(const QString& path, struct stat* status) {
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
    if (status != nullptr) *status = st;
    return fd;
}

RegularFileReader::RegularFileReader(const QString& path) : path_(EncodePath(path)) {
    fd_ = OpenRegularFile(path, &status_);
}

RegularFileReader::~RegularFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

QByteArray RegularFileReader::Read(qint64 offset, qint64 length) const {
    if (fd_ < 0 || length <= 0 || offset < 0) return {};
    WillReadVolume(path_);
    // A length read from the file itself may claim anything: only what the file holds now is
    // allocated.
    struct stat now {};
    const qint64 size = ::fstat(fd_, &now) == 0 ? now.st_size : status_.st_size;
    length = std::min(length, size - std::min(offset, size));
    if (length <= 0) return {};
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

std::optional<QByteArray> RegularFileReader::ReadAll(qint64 maxBytes) const {
    if (fd_ < 0 || maxBytes < 0 || status_.st_size > maxBytes) return std::nullopt;
    WillReadVolume(path_);
    // The size may change while reading; one byte beyond the bound tells a file that grew.
    QByteArray bytes(static_cast<qsizetype>(std::min<qint64>(status_.st_size, maxBytes) + 1),
                     Qt::Uninitialized);
    qsizetype filled = 0;
    bool failed = false;
    while (filled <= maxBytes) {
        if (filled == bytes.size())
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(filled * 2, maxBytes + 1)));
        const ssize_t n =
            ::pread(fd_, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled), filled);
        if (n < 0 && errno == EINTR) continue;
        failed = n < 0;
        if (n <= 0) break;
        filled += n;
    }
    if (failed || filled > maxBytes) return std::nullopt;
    bytes.truncate(filled);
    return bytes;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes) {
    return RegularFileReader(path).ReadAll(maxBytes);
}

}  // namespace rb
