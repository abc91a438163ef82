#include "platform/ui/FileIcons.h"

#include <sys/stat.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/BigEndian.h"
#include "platform/base/Plist.h"
#include "platform/base/RegularFile.h"
#include "platform/base/VolumeReader.h"

namespace rb {

namespace {

// An .icns file is a list of entries (type, length, data), one picture per entry, from 16 to
// 1024 pixels and more. Only the entry headers are read, then the one entry that fits the
// width best: the smallest at least as wide, else the widest. Entries beyond these bounds are
// never decoded, so a file of huge pictures costs a few reads, not seconds and megabytes.
constexpr qint64 kMaxIcnsBytes = 32 * 1024 * 1024;
constexpr qint64 kMaxEntryBytes = 4 * 1024 * 1024;
constexpr int kMaxEntries = 128;
constexpr int kMaxPixels = 1024;

constexpr quint32 Type(const char (&t)[5]) {
    return (quint32(static_cast<unsigned char>(t[0])) << 24) |
           (quint32(static_cast<unsigned char>(t[1])) << 16) |
           (quint32(static_cast<unsigned char>(t[2])) << 8) | static_cast<unsigned char>(t[3]);
}

// The pictures of fixed size that are not PNG data, with the entry holding their mask.
struct ClassicType {
    quint32 type;
    int pixels;
    quint32 mask;  // 0: none needed
};
constexpr ClassicType kClassic[] = {
    {Type("is32"), 16, Type("s8mk")},
    {Type("il32"), 32, Type("l8mk")},
    {Type("ih32"), 48, Type("h8mk")},
    {Type("it32"), 128, Type("t8mk")},
    {Type("ic04"), 16, 0},
    {Type("ic05"), 32, 0},
    {Type("ics#"), 16, 0},
    {Type("ICN#"), 32, 0},
    {Type("ich#"), 48, 0},
};

struct IcnsEntry {
    quint32 type = 0;
    qint64 offset = 0;  // of the entry's header
    qint64 length = 0;  // header included
    int pixels = 0;     // 0: no picture of its own (a mask)
    bool png = false;
    quint32 mask = 0;  // the type of the entry holding its mask; 0: none needed
};

// The entries of an .icns file that hold a picture of at most kMaxPixels, or a mask; read from
// their headers (and, for PNG data, the picture's header) alone.
std::vector<IcnsEntry> IcnsEntries(const RegularFileReader& file) {
    std::vector<IcnsEntry> entries;
    const QByteArray header = file.Read(0, 8);
    if (header.size() < 8 || !header.startsWith("icns")) return entries;
    const qint64 end = std::min<qint64>(file.Status().st_size, BigEndian32(header.constData() + 4));
    static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
    qint64 offset = 8;
    for (int i = 0; i < kMaxEntries && offset + 8 <= end; ++i) {
        const QByteArray head = file.Read(offset, 8 + 24);
        if (head.size() < 8) break;
        IcnsEntry entry;
        entry.type = BigEndian32(head.constData());
        entry.offset = offset;
        entry.length = BigEndian32(head.constData() + 4);
        if (entry.length < 8 || offset + entry.length > end) break;
        offset += entry.length;
        if (entry.length > kMaxEntryBytes) continue;
        if (head.size() >= 32 && head.mid(8, 8) == kPngSignature && head.mid(20, 4) == "IHDR") {
            const quint32 w = BigEndian32(head.constData() + 24);
            const quint32 h = BigEndian32(head.constData() + 28);
            if (w != h || w == 0 || w > kMaxPixels) continue;
            entry.pixels = static_cast<int>(w);
            entry.png = true;
        } else if (const auto* c =
                       std::find_if(std::begin(kClassic), std::end(kClassic),
                                    [&](const ClassicType& t) { return t.type == entry.type; });
                   c != std::end(kClassic)) {
            entry.pixels = c->pixels;
            entry.mask = c->mask;
        } else if (std::none_of(std::begin(kClassic), std::end(kClassic),
                                [&](const ClassicType& t) { return t.mask == entry.type; })) {
            continue;  // a table of contents, JPEG 2000 data, a kind we do not read
        }
        entries.push_back(entry);
    }
    return entries;
}

// The picture of one entry (with its mask, for the classic kinds).
QImage DecodeEntry(const RegularFileReader& file, const IcnsEntry& entry,
                   const std::vector<IcnsEntry>& entries) {
    QByteArray bytes = file.Read(entry.offset, entry.length);
    if (bytes.size() != entry.length) return {};
    QByteArray format = "png";
    if (entry.png) {
        bytes.remove(0, 8);
    } else {
        // A container of this entry and its mask alone, for the icns reader.
        const auto mask = std::find_if(entries.begin(), entries.end(), [&](const IcnsEntry& e) {
            return entry.mask != 0 && e.type == entry.mask;
        });
        if (mask != entries.end()) bytes += file.Read(mask->offset, mask->length);
        const quint32 size = static_cast<quint32>(bytes.size() + 8);
        QByteArray container("icns", 4);
        for (int shift = 24; shift >= 0; shift -= 8) container += static_cast<char>(size >> shift);
        bytes.prepend(container);
        format = "icns";
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (size.width() > kMaxPixels || size.height() > kMaxPixels) return {};
    return reader.read();
}

QImage DecodeIcns(const RegularFileReader& file, int width) {
    std::vector<IcnsEntry> entries = IcnsEntries(file);
    // The classic kinds need Qt's icns reader; without it only PNG data can be read.
    static const bool classicReadable =
        QImageReader::supportedImageFormats().contains(QByteArrayLiteral("icns"));
    const IcnsEntry* best = nullptr;
    // Best: the smallest at least `width` wide, else the widest below it; PNG before a
    // classic kind of the same size; the first of equals.
    const auto better = [width](const IcnsEntry& a, const IcnsEntry& b) {
        const bool aFits = a.pixels >= width, bFits = b.pixels >= width;
        if (aFits != bFits) return aFits;
        if (a.pixels != b.pixels) return aFits ? a.pixels < b.pixels : a.pixels > b.pixels;
        return a.png && !b.png;
    };
    for (const IcnsEntry& entry : entries) {
        if (entry.pixels <= 0 || (!entry.png && !classicReadable)) continue;
        if (best == nullptr || better(entry, *best)) best = &entry;
    }
    if (best == nullptr) return {};
    // Only the entry chosen is decoded: one that fails leaves the file without a picture, so
    // a file of many broken entries costs one decoding, not one for each.
    QImage image = DecodeEntry(file, *best, entries);
    if (!image.isNull() && (image.width() != width || image.height() != width))
        image = image.scaled(width, width, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The bundle's .icns file, open, with the key it is kept under in the cache: the file's
// identity and times and the width. Reads the volume; any thread.
struct IcnsFile {
    std::shared_ptr<const RegularFileReader> file;
    QString key;
};
std::optional<IcnsFile> OpenBundleIcns(const FolderItem& item, int width) {
    const QDir contents(QDir(item.NativePath()).filePath(QStringLiteral("Contents")));
    QString name = PlistString(contents.filePath(QStringLiteral("Info.plist")),
                               QStringLiteral("CFBundleIconFile"));
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return std::nullopt;
    if (!name.endsWith(QLatin1String(".icns"), Qt::CaseInsensitive)) name += QLatin1String(".icns");
    auto file = std::make_shared<const RegularFileReader>(
        contents.filePath(QStringLiteral("Resources/") + name));
    if (!file->Open() || file->Status().st_size > kMaxIcnsBytes) return std::nullopt;
    const struct stat& st = file->Status();
    const QString key = QStringLiteral("kelvaro/icns/%1/%2/%3/%4.%5/%6")
                            .arg(st.st_dev)
                            .arg(st.st_ino)
                            .arg(st.st_size)
                            .arg(st.st_mtim.tv_sec)
                            .arg(st.st_mtim.tv_nsec)
                            .arg(width);
    return IcnsFile{std::move(file), key};
}

// What the icon of an item is made of, as read from the volume (any thread).
struct IconFacts {
    bool exists = false;
    bool folder = false;
    bool application = false;
    std::optional<IcnsFile> icns;  // a bundle's own icon file
};
IconFacts ReadIconFacts(const FolderItem& item, int width) {
    IconFacts facts;
    facts.exists = item.Exists();
    if (!facts.exists) return facts;
    facts.folder = item.Directory();
    if (facts.folder) facts.icns = OpenBundleIcns(item, width);
    facts.application =
        facts.folder ? item.Name().endsWith(QLatin1String(".app"), Qt::CaseInsensitive)
                     : item.MacType().compare(QLatin1String("APPL"), Qt::CaseInsensitive) == 0;
    return facts;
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

namespace {

// The icon, with the volume's reads done by `read(f)`, which gives f()'s result or nothing
// (the read did not return in time). The same icon files are asked for again and again (a row
// per application, a scan per opening): what was made of a file is kept in Qt's pixmap cache,
// and so is a file that gave nothing.
template <class Read>
PicturePtr MakeIcon(const FolderItem& item, int width, Read read) {
    if (width < 1) return nullptr;
    const std::optional<IconFacts> facts =
        read([item, width] { return ReadIconFacts(item, width); });
    if (!facts || !facts->exists) return nullptr;
    QImage image;
    if (facts->icns) {
        const QString& key = facts->icns->key;
        const QString none = key + QStringLiteral("/none");
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap)) {
            image = pixmap.toImage();
        } else if (!QPixmapCache::find(none, &pixmap)) {
            const std::optional<QImage> decoded =
                read([file = facts->icns->file, width] { return DecodeIcns(*file, width); });
            if (!decoded) return nullptr;
            image = *decoded;
            if (image.isNull())
                QPixmapCache::insert(none, QPixmap(1, 1));
            else
                QPixmapCache::insert(key, QPixmap::fromImage(image));
        }
    }
    if (image.isNull()) {
        if (facts->application) {
            image =
                GenericIcon(QStringLiteral("application-x-executable"), QStyle::SP_FileIcon, width);
        } else if (facts->folder) {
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

}  // namespace

PicturePtr IconMBS(const FolderItem& item, int width, int /*flags*/) {
    return MakeIcon(item, width, [](auto f) { return std::optional(f()); });
}

PicturePtr IconMBS(const FolderItem& item, int width, int /*flags*/, VolumeReader& reads) {
    return MakeIcon(item, width, [&reads, path = item.NativePath()](auto f) {
        return reads(path, std::move(f));
    });
}

}  // namespace rb
