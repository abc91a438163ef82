#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>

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
