#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace rb {

// Creation and modification time of a file; either may be unknown (nullopt).
struct FileDates {
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
};
// The file's dates from statx; the creation date only where the file system keeps one.
FileDates ReadFileDates(const QString& path);

// A descriptor, open for reading, of the regular file at `path` (links followed); -1 for
// anything else. A device or FIFO is not even opened, and one swapped in between the check and
// the open is refused too; never blocks on opening. The caller closes it. `status`, if given,
// receives the open file's status.
int OpenRegularFile(const QString& path, struct stat* status = nullptr);

// A regular file at `path` (links followed), open for reading pieces at given offsets. Never
// opens anything else: a device or FIFO is not even opened, and a file swapped for one between
// the check and the open is refused too.
class RegularFileReader {
  public:
    explicit RegularFileReader(const QString& path);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    bool Open() const { return fd_ >= 0; }
    // The open file's status (size, identity, times).
    const struct stat& Status() const { return status_; }
    // `length` bytes at `offset`, or fewer at the file's end or a read error. Never takes more
    // memory than the file holds, whatever `length` asks for.
    QByteArray Read(qint64 offset, qint64 length) const;
    // The whole file when it holds at most `maxBytes`; nullopt when it holds more (also when it
    // grew beyond that while read), on a read error, or when it is not open.
    std::optional<QByteArray> ReadAll(qint64 maxBytes) const;

  private:
    int fd_ = -1;
    QByteArray path_;
    struct stat status_ {};
};

// The bytes of the regular file at `path` (links followed), when it holds at most `maxBytes`.
// nullopt when it is missing, unreadable, larger, or no regular file (folder, FIFO, device,
// socket). Never blocks on opening and never opens anything but a regular file.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

}  // namespace rb
