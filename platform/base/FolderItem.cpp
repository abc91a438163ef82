#include "platform/base/FolderItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "platform/base/Picture.h"
#include "platform/base/Services.h"
#include "platform/base/SystemInfo.h"

namespace rb {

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
    if (Directory()) return nullptr;
    auto file = std::make_unique<QFile>(path_);
    if (!file->open(QIODevice::ReadOnly)) return nullptr;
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
