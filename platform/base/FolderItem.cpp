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
#include "platform/base/RuntimeException.h"
#include "platform/base/Services.h"
#include "platform/base/Strings.h"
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

TextOutputStream::~TextOutputStream() {
    if (file_) file_->close();
}

void TextOutputStream::WriteLine(const QString& text) {
    if (!file_ || !file_->isOpen()) throw IOException(QStringLiteral("The file is closed."));
    const QByteArray bytes = (text + EndOfLine()).toUtf8();
    if (file_->write(bytes) != bytes.size()) throw IOException(file_->errorString());
}

void TextOutputStream::Close() {
    if (!file_ || !file_->isOpen()) return;
    const bool flushed = file_->flush();
    const QString error = file_->errorString();
    file_->close();
    if (!flushed || file_->error() != QFileDevice::NoError) throw IOException(error);
}

FileDates ReadFileDates(const QString& path) {
    FileDates dates;
    struct statx info {};
    if (statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME | STATX_MTIME, &info) !=
        0)
        return dates;
    const auto toDate = [](const struct statx_timestamp& t) {
        return QDateTime::fromMSecsSinceEpoch(t.tv_sec * 1000 + t.tv_nsec / 1000000);
    };
    if ((info.stx_mask & STATX_BTIME) != 0) dates.created = toDate(info.stx_btime);
    if ((info.stx_mask & STATX_MTIME) != 0) dates.modified = toDate(info.stx_mtime);
    return dates;
}

FolderItem::FolderItem(QString path) : path_(QDir::cleanPath(path)) {}

QString FolderItem::Name() const {
    return QFileInfo(path_).fileName();
}

QString FolderItem::AbsolutePath() const {
    return QFileInfo(path_).absoluteFilePath();
}

quint64 FolderItem::Length() const {
    const QFileInfo info(path_);
    return info.exists() ? static_cast<quint64>(info.size()) : 0;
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
    if (Directory()) return QDir().rmdir(path_);
    return QFile::remove(path_);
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

std::unique_ptr<TextOutputStream> FolderItem::CreateTextFile() const {
    if (Directory()) return nullptr;
    auto file = std::make_unique<QFile>(path_);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
    return std::make_unique<TextOutputStream>(std::move(file));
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
