#include "platform/base/FolderItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cerrno>

#include "platform/base/Picture.h"
#include "platform/base/Services.h"
#include "platform/base/SystemInfo.h"

namespace rb {

namespace {

// A descriptor of the regular file at `path`, or -1. The type is checked before opening, so a
// device is never opened, and again on the descriptor, so a swap in between is caught.
// O_NONBLOCK keeps a FIFO swapped in from blocking the open.
int OpenRegular(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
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

}  // namespace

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

void TextInputStream::Close() {
    if (file_) file_->close();
}

FolderItem::FolderItem(QString path) : path_(QDir::cleanPath(path)) {}

QString FolderItem::Name() const {
    return QFileInfo(path_).fileName();
}

bool FolderItem::Exists() const {
    return QFileInfo::exists(path_);
}

bool FolderItem::Directory() const {
    return QFileInfo(path_).isDir();
}

bool FolderItem::Visible() const { return !Name().startsWith(QLatin1Char('.')); }

namespace {
QStringList Entries(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}
}  // namespace

int FolderItem::Count() const { return Directory() ? static_cast<int>(Entries(path_).size()) : 0; }

FolderItemPtr FolderItem::TrueItem(int index) const {
    if (!Directory()) return nullptr;
    const QStringList entries = Entries(path_);
    if (index < 1 || index > entries.size()) return nullptr;
    return Make(path_ + QLatin1Char('/') + entries[index - 1]);
}

FolderItemPtr FolderItem::Child(const QString& name) const {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || !Directory())
        return nullptr;
    return Make(path_ + QLatin1Char('/') + name);
}

FolderItemPtr FolderItem::Parent() const {
    if (path_ == QLatin1String("/") || path_.isEmpty()) return nullptr;
    const QString parent = QFileInfo(path_).absolutePath();
    if (parent == path_) return nullptr;
    return Make(parent);
}

std::unique_ptr<TextInputStream> FolderItem::OpenAsTextFile() const {
    const int fd = OpenRegular(path_);
    if (fd < 0) return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<TextInputStream>(std::move(file));
}

std::shared_ptr<Picture> FolderItem::OpenAsPicture() const {
    QImageReader reader(path_);
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    return std::make_shared<Picture>(std::move(image));
}

QString ExecutablePath() {
    const QString& installed = CurrentServices().executablePath;
    return installed.isEmpty() ? QCoreApplication::applicationFilePath() : installed;
}

FolderItemPtr Volume(int index) {
    if (index != 0) return nullptr;
    return FolderItem::Make(MacRoot());
}

}  // namespace rb
