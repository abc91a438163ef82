/*
 * Covers Picture masks and drawing, FolderItem navigation and opening of files, and the boot
 * volume under a replaced Mac root.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "mock/FakeServices.h"
#include "platform/base/FolderItem.h"
#include "platform/base/Picture.h"
#include "platform/base/RuntimeException.h"
#include "platform/base/TextStreams.h"
#include "platform/base/Volumes.h"

namespace {

// With a mask, its grey sets the alpha: black stays opaque at 255, white gives 0 and grey 128
// gives about 255 - 128 = 127.
TEST(PictureTest, MaskGreyBecomesTransparency) {
    QImage red(4, 1, QImage::Format_ARGB32);
    red.fill(Qt::red);
    rb::Picture picture(red);
    EXPECT_EQ(picture.Composited().pixelColor(0, 0).alpha(), 255);  // no mask: opaque

    QImage grey(4, 1, QImage::Format_ARGB32);
    grey.setPixelColor(0, 0, Qt::black);
    grey.setPixelColor(1, 0, Qt::white);
    grey.setPixelColor(2, 0, QColor(128, 128, 128));
    grey.setPixelColor(3, 0, Qt::black);
    rb::Picture alpha(grey);
    {
        rb::Graphics g = picture.Mask(true)->Graphics();
        g.DrawPicture(&alpha, 0, 0);
    }
    const QImage out = picture.Composited().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 255);
    EXPECT_EQ(out.pixelColor(1, 0).alpha(), 0);
    EXPECT_NEAR(out.pixelColor(2, 0).alpha(), 127, 2);
    EXPECT_EQ(picture.Mask(false), picture.Mask(true));  // made once
}

TEST(PictureTest, DrawingNilRaises) {
    rb::Picture target(2, 2);
    rb::Graphics g = target.Graphics();
    EXPECT_THROW(g.DrawPicture(nullptr, 0, 0), rb::NilObjectException);
}

// Child gives an item even for a missing name, but null for ".." or a name containing it, for an
// empty name and under a file; "/" has no parent.
TEST(FolderItemTest, NavigationGivesNilWhereThereIsNoItem) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();

    rb::FolderItem folder(dir.path());
    ASSERT_NE(folder.Child(QStringLiteral("a.txt")), nullptr);
    EXPECT_NE(folder.Child(QStringLiteral("missing")), nullptr);  // an item that does not exist
    EXPECT_FALSE(folder.Child(QStringLiteral("missing"))->Exists());
    EXPECT_EQ(folder.Child(QStringLiteral("../etc")), nullptr);
    EXPECT_EQ(folder.Child(QStringLiteral("..")), nullptr);
    EXPECT_EQ(folder.Child(QString()), nullptr);
    EXPECT_EQ(folder.Child(QStringLiteral("a.txt"))->Child(QStringLiteral("x")),
              nullptr);  // not a folder
    EXPECT_EQ(rb::FolderItem(QStringLiteral("/")).Parent(), nullptr);
    EXPECT_EQ(folder.Child(QStringLiteral("a.txt"))->Parent()->NativePath(),
              QDir::cleanPath(dir.path()));

    // OpenAsTextFile gives null for a missing file and for a folder; OpenAsPicture gives null for
    // text that is no picture.
    auto stream = folder.Child(QStringLiteral("a.txt"))->OpenAsTextFile();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->ReadAll(), QByteArray("hello"));
    EXPECT_EQ(folder.Child(QStringLiteral("missing"))->OpenAsTextFile(), nullptr);
    EXPECT_EQ(folder.OpenAsTextFile(), nullptr);
    EXPECT_EQ(folder.Child(QStringLiteral("a.txt"))->OpenAsPicture(), nullptr);  // not a picture
}

TEST(FolderItemTest, BootVolumeIsTheMacRoot) {
    QTemporaryDir dir;
    {
        // While the layer is in scope its services are used: volume 0 is macRoot with the trailing
        // slash dropped, and there is no volume 1.
        ServicesLayer layer;
        layer.services.macRoot = dir.path() + QStringLiteral("/");
        EXPECT_EQ(rb::Volume(0)->NativePath(), QDir::cleanPath(dir.path()));
        EXPECT_EQ(rb::Volume(1), nullptr);
    }
    // After the layer ends, volume 0 is "/" again.
    EXPECT_EQ(rb::Volume(0)->NativePath(), QStringLiteral("/"));
}

}  // namespace
