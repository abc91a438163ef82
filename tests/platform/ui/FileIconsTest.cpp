#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPixmapCache>

#include "platform/os/TestTree.h"
#include "platform/ui/FileIcons.h"

namespace {

QColor Centre(const rb::PicturePtr& picture) {
    const QImage& image = picture->Image();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(FileIconsTest, ABundleShowsItsOwnIconAtTheAskedWidth) {
    TestTree tree;
    tree.Write(QStringLiteral("Red.app/Contents/Info.plist"),
               PlistOf({{"CFBundleIconFile", "Red"}}, false));
    tree.MakeDir(QStringLiteral("Red.app/Contents/Resources"));
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImageWriter writer(tree.Path(QStringLiteral("Red.app/Contents/Resources/Red.icns")), "icns");
    ASSERT_TRUE(writer.write(red)) << qPrintable(writer.errorString());

    const rb::PicturePtr icon =
        rb::IconMBS(rb::FolderItem(tree.Path(QStringLiteral("Red.app"))), 16);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 16);
    EXPECT_EQ(icon->Height(), 16);
    EXPECT_EQ(Centre(icon), QColor(Qt::red));
}

QByteArray Png(int size, QColor colour) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray BigEndian(quint32 v) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift);
    return bytes;
}

// An .icns file of the given entries, in order.
QByteArray Icns(const std::vector<std::pair<const char*, QByteArray>>& entries) {
    QByteArray body;
    for (const auto& [type, data] : entries)
        body += QByteArray(type, 4) + BigEndian(static_cast<quint32>(data.size() + 8)) + data;
    return "icns" + BigEndian(static_cast<quint32>(body.size() + 8)) + body;
}

// A classic 16-pixel picture in one colour: each channel run-length coded, then its mask.
std::vector<std::pair<const char*, QByteArray>> Classic16(QColor c) {
    QByteArray rgb;
    for (int channel : {c.red(), c.green(), c.blue()}) {
        // 130 and 126 repeats of the channel's value: 256 pixels
        rgb += '\xff';
        rgb += static_cast<char>(channel);
        rgb += '\xfb';
        rgb += static_cast<char>(channel);
    }
    return {{"is32", rgb}, {"s8mk", QByteArray(256, '\xff')}};
}

class IcnsIconTest : public ::testing::Test {
  protected:
    void Place(const QByteArray& icns) {
        tree.Write(QStringLiteral("X.app/Contents/Info.plist"),
                   PlistOf({{"CFBundleIconFile", "X.icns"}}, false));
        tree.Write(QStringLiteral("X.app/Contents/Resources/X.icns"), icns);
    }
    rb::PicturePtr Icon(int width) {
        return rb::IconMBS(rb::FolderItem(tree.Path(QStringLiteral("X.app"))), width);
    }
    rb::PicturePtr IconOf(const QByteArray& icns, int width) {
        Place(icns);
        return Icon(width);
    }
    TestTree tree;
};

// The entry closest to the width drawn (the smallest at least as wide, else the widest), and
// none beyond the pixel bound, whatever the order of the entries.
TEST_F(IcnsIconTest, TheEntryClosestToTheWidthIsRead) {
    std::vector<std::pair<const char*, QByteArray>> mixed = {
        {"TOC ", QByteArray(8, '\0')}, {"ic08", Png(256, Qt::yellow)},
        {"ic11", Png(32, Qt::green)},  {"ic10", Png(2048, Qt::magenta)},  // beyond the bound
        {"ic07", Png(128, Qt::blue)},
    };
    const auto classic = Classic16(Qt::red);
    mixed.insert(mixed.end(), classic.begin(), classic.end());
    const struct {
        int width;
        QColor colour;
    } cases[] = {
        {16, Qt::red}, {20, Qt::green}, {32, Qt::green}, {100, Qt::blue}, {1500, Qt::yellow},
    };
    for (const auto& c : cases) {
        QPixmapCache::clear();
        const rb::PicturePtr icon = IconOf(Icns(mixed), c.width);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->Width(), c.width);
        EXPECT_EQ(Centre(icon), c.colour) << "width " << c.width;
    }
    // Only pictures beyond the bound: the generic application icon, not the picture.
    QPixmapCache::clear();
    const rb::PicturePtr huge = IconOf(Icns({{"ic10", Png(2048, Qt::magenta)}}), 16);
    ASSERT_NE(huge, nullptr);
    EXPECT_NE(Centre(huge), QColor(Qt::magenta));
}

// A file looked at again, unchanged, is not read again; a changed one is.
TEST_F(IcnsIconTest, AnUnchangedFileIsServedFromTheCache) {
    QPixmapCache::clear();
    EXPECT_EQ(Centre(IconOf(Icns({{"ic11", Png(32, Qt::green)}}), 16)), QColor(Qt::green));
    const QByteArray path =
        QFile::encodeName(tree.Path(QStringLiteral("X.app/Contents/Resources/X.icns")));
    struct stat before {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    // The same size, and the old times put back: to the cache, the same file.
    const QByteArray red = Icns({{"ic11", Png(32, Qt::red)}});
    ASSERT_EQ(red.size(), before.st_size);
    Place(red);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    EXPECT_EQ(Centre(Icon(16)), QColor(Qt::green));
    const struct timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), later, 0), 0);
    EXPECT_EQ(Centre(Icon(16)), QColor(Qt::red));
}

// PNG data whose last chunk's checksum is wrong: the decoder refuses it at its very end.
QByteArray BrokenPng(int size, QColor colour) {
    QByteArray png = Png(size, colour);
    png[png.size() - 1] = static_cast<char>(png[png.size() - 1] ^ 0x01);
    return png;
}

// Only the entry chosen for the width is decoded: when it is broken, the file gives no picture
// (the generic icon shows), however many other entries it holds, broken or not.
TEST_F(IcnsIconTest, OnlyTheChosenEntryIsDecoded) {
    std::vector<std::pair<const char*, QByteArray>> manyBroken;
    for (int i = 0; i < 6; ++i) manyBroken.push_back({"ic11", BrokenPng(32, Qt::red)});
    manyBroken.push_back({"ic12", Png(64, Qt::green)});
    const struct {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> entries;
        int width;
    } cases[] = {
        {"the nearest broken, a wider one fine",
         {{"ic11", BrokenPng(32, Qt::red)}, {"ic12", Png(64, Qt::green)}},
         16},
        {"the widest broken, a narrower one fine",
         {{"ic12", Png(64, Qt::green)}, {"ic07", BrokenPng(128, Qt::red)}},
         200},
        {"many broken ahead of a fine one", manyBroken, 20},
    };
    for (const auto& c : cases) {
        QPixmapCache::clear();
        const rb::PicturePtr icon = IconOf(Icns(c.entries), c.width);
        ASSERT_NE(icon, nullptr) << c.name;
        EXPECT_EQ(icon->Width(), c.width) << c.name;
        EXPECT_NE(Centre(icon), QColor(Qt::green)) << c.name;
        EXPECT_NE(Centre(icon), QColor(Qt::red)) << c.name;
    }
    // The fine entry, chosen, is drawn.
    QPixmapCache::clear();
    EXPECT_EQ(Centre(IconOf(Icns(manyBroken), 64)), QColor(Qt::green));
}

TEST(FileIconsTest, GenericIconsForEverythingElse) {
    TestTree tree;
    tree.Write(QStringLiteral("NoIcon.app/Contents/Info.plist"),
               PlistOf({{"CFBundleIconFile", "Missing"}}, false));
    tree.Write(QStringLiteral("Broken.app/Contents/Info.plist"),
               PlistOf({{"CFBundleIconFile", "Bad.icns"}}, false));
    tree.Write(QStringLiteral("Broken.app/Contents/Resources/Bad.icns"), "not an icon");
    tree.MakeDir(QStringLiteral("Folder"));
    tree.Write(QStringLiteral("file"), "x");
    for (const char* item : {"NoIcon.app", "Broken.app", "Folder", "file"}) {
        const rb::PicturePtr icon = rb::IconMBS(rb::FolderItem(tree.Path(QLatin1String(item))), 16);
        ASSERT_NE(icon, nullptr) << item;
        EXPECT_EQ(icon->Width(), 16) << item;
        EXPECT_EQ(icon->Height(), 16) << item;
    }
    EXPECT_EQ(rb::IconMBS(rb::FolderItem(tree.Path(QStringLiteral("missing"))), 16), nullptr);
    EXPECT_EQ(rb::IconMBS(rb::FolderItem(tree.Path(QStringLiteral("file"))), 0), nullptr);
}

}  // namespace
