#include <gtest/gtest.h>
#include <link.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <string>

#include "platform/base/FolderItem.h"
#include "platform/base/Picture.h"
#include "platform/ui/StartupStyle.h"

namespace {

// Image-format plug-ins loaded into this process so far.
int LoadedImagePlugins() {
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name &&
                std::string(info->dlpi_name).find("/imageformats/") != std::string::npos)
                ++*static_cast<int*>(data);
            return 0;
        },
        &count);
    return count;
}

// What a start reads before its first paint: a menu bar and the bundle's PNG pictures. None of
// it may make Qt load every image plug-in to guess a format. Runs alone in its binary, since
// any earlier guess would have loaded them already.
TEST(StartupStyleTest, AMenuBarAndPngPicturesLoadNoImagePlugin) {
    ASSERT_EQ(LoadedImagePlugins(), 0);
    QApplication::setStyle(new rb::StartupStyle);

    const QIcon arrow =
        QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    EXPECT_FALSE(arrow.isNull());
    EXPECT_FALSE(arrow.availableSizes().isEmpty());
    EXPECT_FALSE(
        QApplication::style()->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).isNull());
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Ablage"));

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("bar.png"));
    // Written as bytes: Qt's own PNG writer would ask every plug-in too.
    static const char kPng[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04"
        "\x00\x00\x00\x03\x08\x06\x00\x00\x00\xb4\xf4\xae\xc6\x00\x00\x00\x12\x49\x44\x41"
        "\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x19\x33\x10\x14\x00\x00\x61\xed\x17\xe9\x91"
        "\x6c\x13\x04\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kPng, sizeof kPng - 1);
    file.close();
    const auto picture = rb::FolderItem(png).OpenAsPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 4);
    EXPECT_EQ(LoadedImagePlugins(), 0);

    // A picture whose name does not say its format is still read, by guessing.
    const QString unnamed = dir.filePath(QStringLiteral("bar"));
    ASSERT_TRUE(QFile::copy(png, unnamed));
    const auto guessed = rb::FolderItem(unnamed).OpenAsPicture();
    ASSERT_TRUE(guessed);
    EXPECT_EQ(guessed->Height(), 3);
}

}  // namespace
