#include "platform/ui/FileIcons.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <optional>

#include "platform/base/Plist.h"

namespace rb {

namespace {

// An .icns holds one picture per size; take the smallest that is at least `width` wide.
QImage ReadIcns(const QString& path, int width) {
    constexpr int kMaxImages = 64;
    constexpr qint64 kMaxIcnsBytes = 64 * 1024 * 1024;
    // Read as bytes first: only a regular file is opened, so a FIFO cannot hold up the list.
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxIcnsBytes);
    if (!bytes) return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "icns");
    QImage best;
    const int count = qMin(reader.imageCount(), kMaxImages);
    for (int i = 0; i < qMax(count, 1); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        QImage image = reader.read();
        if (image.isNull()) continue;
        const bool bigEnough = image.width() >= width;
        const bool bestBigEnough = !best.isNull() && best.width() >= width;
        if (best.isNull() || (bigEnough && (!bestBigEnough || image.width() < best.width())) ||
            (!bigEnough && !bestBigEnough && image.width() > best.width()))
            best = std::move(image);
    }
    if (best.isNull()) return {};
    if (best.width() != width || best.height() != width)
        best = best.scaled(width, width, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return best;
}

QImage BundleIcon(const FolderItem& item, int width) {
    const QDir contents(QDir(item.NativePath()).filePath(QStringLiteral("Contents")));
    QString name = PlistString(contents.filePath(QStringLiteral("Info.plist")),
                               QStringLiteral("CFBundleIconFile"));
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
    if (!name.endsWith(QLatin1String(".icns"), Qt::CaseInsensitive)) name += QLatin1String(".icns");
    return ReadIcns(contents.filePath(QStringLiteral("Resources/") + name), width);
}

// The same few generic icons are asked for again and again, and rendering one costs about a
// millisecond; Qt's pixmap cache keeps them.
QImage GenericIcon(const QString& themeName, QStyle::StandardPixmap fallback, int width) {
    const QString key = QStringLiteral("kelvaro/generic-icon/%1/%2").arg(themeName).arg(width);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QIcon icon = QIcon::fromTheme(themeName);
        if (icon.isNull() && qApp) icon = QApplication::style()->standardIcon(fallback);
        pixmap = icon.pixmap(width, width);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap.toImage();
}

}  // namespace

PicturePtr IconMBS(const FolderItem& item, int width, int /*flags*/) {
    if (width < 1 || !item.Exists()) return nullptr;
    QImage image;
    const bool folder = item.Directory();
    if (folder) image = BundleIcon(item, width);
    if (image.isNull()) {
        const bool application =
            folder ? item.Name().endsWith(QLatin1String(".app"), Qt::CaseInsensitive)
                   : item.MacType().compare(QLatin1String("APPL"), Qt::CaseInsensitive) == 0;
        if (application) {
            image =
                GenericIcon(QStringLiteral("application-x-executable"), QStyle::SP_FileIcon, width);
        } else if (folder) {
            image = GenericIcon(QStringLiteral("folder"), QStyle::SP_DirIcon, width);
        } else {
            image = GenericIcon(QStringLiteral("text-x-generic"), QStyle::SP_FileIcon, width);
        }
    }
    if (image.isNull() || image.width() != width || image.height() != width) {
        QImage square(width, width, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        QPainter p(&square);
        if (!image.isNull()) p.drawImage(QRect(0, 0, width, width), image);
        p.end();
        image = std::move(square);
    }
    return std::make_shared<Picture>(std::move(image));
}

}  // namespace rb
