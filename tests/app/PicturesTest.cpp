// Picture items and the traffic-light bar that shows them.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <optional>

#include "app/support/AppTestSupport.h"
#include "platform/ui/Application.h"
#include "shell/Canvases.h"
#include "shell/Pictures.h"

namespace {

using apptest::BundleFixture;

// The bars' pictures are masked with a rounded pill: corners transparent, middle opaque.
int CornerAlpha(const rb::PicturePtr& p) {
    // Reads the alpha of the top-left pixel after the mask is composited in: 0 for a bar with the
    // pill mask, 255 for an opaque picture without one.
    return qAlpha(p->Composited().pixel(0, 0));
}
int MiddleAlpha(const rb::PicturePtr& p) {
    // Reads the alpha of the centre pixel, which the pill leaves opaque; for a picture 133 wide
    // and 18 high this is pixel (66, 9).
    return qAlpha(p->Composited().pixel(p->Width() / 2, p->Height() / 2));
}

class PicturesTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Points the picture loaders at this fixture's bundle. It runs after the base setup, so
        // the path is set before any test reads a picture.
        services.executablePath = bundle.ExecutablePath();
    }
    BundleFixture bundle;
};

// One picture accessor, the resource file it has to match, and whether that picture gets the
// rounded mask.
struct Item {
    // Accessor under test; the same function is called twice to check caching.
    rb::PicturePtr (*get)();
    const char* file;
    bool masked;
};

// clang-format off
const Item kItems[] = {
    {Anzeigebalken_grün,                  "Anzeigebalken_gru\xcc\x88n.png",         true},
    {Anzeigebalken_gelb,                  "Anzeigebalken_gelb.png",                  true},
    {Anzeigebalken_rot,                   "Anzeigebalken_rot.png",                   true},
    {Anzeigebalken_alpha,                 "Anzeigebalken_alpha.png",                 false},
    {Grauer_Balken,                       "Grauer_Balken.png",                       true},
    {Grauer_Balken_alpha,                 "Grauer_Balken_alpha.png",                 false},
    {button_fragezeichen,                 "button_fragezeichen.png",                 true},
    {button_fragezeichen_alpha,           "button_fragezeichen_alpha.png",           false},
    {mavericks_header_grafik_1280x116_v1, "mavericks_header_grafik_1280x116_v1.png", false},
    {SchriftKVG,                          "SchriftKVG.png",                          false},
    {SchriftKVK,                          "SchriftKVK.png",                          false},
};
// clang-format on

// Every item gives its file's picture, read on first use or read ahead.
class PicturesReadTest : public PicturesTest, public ::testing::WithParamInterface<bool> {};

// With the parameter true, a PicturePrefetch exists before any accessor runs; with false it stays
// empty, so every picture is read on first use. Both paths have to give identical results.
TEST_P(PicturesReadTest, EachItemLoadsItsFileOnceAndKeepsIt) {
    std::optional<PicturePrefetch> ahead;
    if (GetParam()) ahead.emplace();
    for (const Item& item : kItems) {
        // The green file name carries escaped UTF-8 bytes, so it is built with fromUtf8 before the
        // path is made.
        const QString file = QString::fromUtf8(item.file);
        SCOPED_TRACE(file.toStdString());
        const rb::PicturePtr first = item.get();
        ASSERT_NE(first, nullptr);
        // A second call must return the very same pointer, which shows the first load is cached.
        EXPECT_EQ(item.get(), first);
        const QImage onDisk(bundle.ResourcePath(file));
        ASSERT_FALSE(onDisk.isNull());
        // The stored image is the file converted to premultiplied ARGB32, so the file is converted
        // the same way before comparing; comparing the raw file would fail on format alone.
        EXPECT_EQ(first->Image(), onDisk.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        EXPECT_EQ(first->HasMask(), item.masked);
        if (item.masked) {
            EXPECT_EQ(CornerAlpha(first), 0) << "masked like the file on its own";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OnFirstUseOrAhead, PicturesReadTest, ::testing::Bool());

// The file is missing while the prefetch reads ahead and is restored afterwards. The accessor must
// then read it again rather than keep the failed read-ahead, and the opaque centre shows real
// content arrived.
TEST_F(PicturesTest, FileMissingWhenReadAheadIsReadAgainOnUse) {
    const QString file = QStringLiteral("Anzeigebalken_rot.png");
    ASSERT_TRUE(QFile::remove(bundle.ResourcePath(file)));
    PicturePrefetch ahead;
    ASSERT_TRUE(bundle.RestorePicture(file));
    const rb::PicturePtr red = Anzeigebalken_rot();
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(MiddleAlpha(red), 255);
}

// The prefetch reads for the fixture bundle. Switching executablePath afterwards must make the
// accessor read from the other bundle, which only the 4-pixel width proves.
TEST_F(PicturesTest, ReadAheadOfAnotherBundleIsNotTaken) {
    PicturePrefetch ahead;
    // Another bundle whose header is a plain red picture.
    BundleFixture other;
    const QString header = QStringLiteral("mavericks_header_grafik_1280x116_v1.png");
    QImage red(4, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(other.ResourcePath(header)));
    services.executablePath = other.ExecutablePath();

    const rb::PicturePtr picture = mavericks_header_grafik_1280x116_v1();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 4);
}

// The prefetch is destroyed in its own scope before any accessor runs. Once the file is gone,
// SchriftKVK gives null, so nothing the prefetch read outlived it.
TEST_F(PicturesTest, WhatNoItemTookIsDroppedWithTheReadAhead) {
    { PicturePrefetch ahead; }
    ASSERT_TRUE(QFile::remove(bundle.ResourcePath(QStringLiteral("SchriftKVK.png"))));
    EXPECT_EQ(SchriftKVK(), nullptr);
}

// Loading the first bar also loads the grey-scale mask source. Removing that file afterwards
// checks that later bars reuse the cached mask, whose image must equal the green bar's.
TEST_F(PicturesTest, MaskSourceIsLoadedWithTheFirstBarAndShared) {
    const rb::PicturePtr green = Anzeigebalken_grün();
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(CornerAlpha(green), 0);
    EXPECT_EQ(MiddleAlpha(green), 255);

    // From now on the grey-scale picture comes from the cache only.
    ASSERT_TRUE(QFile::remove(bundle.ResourcePath(QStringLiteral("Anzeigebalken_alpha.png"))));
    const rb::PicturePtr yellow = Anzeigebalken_gelb();
    ASSERT_NE(yellow, nullptr);
    ASSERT_TRUE(yellow->HasMask());
    EXPECT_EQ(yellow->Mask(false)->Image(), green->Mask(false)->Image());
    EXPECT_EQ(CornerAlpha(yellow), 0);
}

// Without the mask source the bar is still returned, but without the mask, so its corner stays
// fully opaque.
TEST_F(PicturesTest, MissingMaskSourceLeavesThePictureOpaque) {
    ASSERT_TRUE(QFile::remove(bundle.ResourcePath(QStringLiteral("Anzeigebalken_alpha.png"))));
    const rb::PicturePtr red = Anzeigebalken_rot();
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(CornerAlpha(red), 255);
}

// Two null results in a row show that a failed read is not cached. After the restore, the next
// call loads the file, caches it and applies the mask.
TEST_F(PicturesTest, MissingFileIsTriedAgainUntilItAppears) {
    const QString file = QStringLiteral("Anzeigebalken_rot.png");
    ASSERT_TRUE(QFile::remove(bundle.ResourcePath(file)));
    EXPECT_EQ(Anzeigebalken_rot(), nullptr);
    EXPECT_EQ(Anzeigebalken_rot(), nullptr);

    ASSERT_TRUE(bundle.RestorePicture(file));
    const rb::PicturePtr red = Anzeigebalken_rot();
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(Anzeigebalken_rot(), red);
    EXPECT_EQ(CornerAlpha(red), 0) << "the mask is built with the late load";
    EXPECT_EQ(MiddleAlpha(red), 255);
}

// A path with no resources folder gives null. After a null app object is registered, even the
// fixture's real bundle path gives null.
TEST_F(PicturesTest, NoResourcesFolderGivesNil) {
    services.executablePath = QStringLiteral("/nonexistent-kelvaro/Contents/MacOS/Kelvaro");
    EXPECT_EQ(SchriftKVK(), nullptr);
    rb::RuntimeRegisterAppObject(nullptr);
    services.executablePath = bundle.ExecutablePath();
    EXPECT_EQ(SchriftKVK(), nullptr);
}

// ---- the bar ----

bool Transparent(const QImage& image) {
    // Checks every pixel; an image with no pixels counts as transparent.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

class AmpelCanvasTest : public PicturesTest {
  protected:
    void SetUp() override {
        PicturesTest::SetUp();
        // Render output follows the widget size, so every render in these tests is 133 by 18.
        bar.Widget()->resize(133, 18);
    }
    AmpelCanvas bar;
};

// The design-time backdrop makes the first render visible; Event_Open has to clear both backdrop
// and image.
TEST_F(AmpelCanvasTest, OpenClearsTheDesignPicture) {
    bar.SetBackdrop(Anzeigebalken_rot());
    ASSERT_FALSE(Transparent(bar.Render()));
    bar.Event_Open();
    EXPECT_EQ(bar.Backdrop(), nullptr);
    EXPECT_EQ(bar.Image(), nullptr);
    EXPECT_TRUE(Transparent(bar.Render()));
}

// A red-and-blue image 2 by 1 is stretched to 133 by 18. Columns 60 to 72 around the seam are left
// unchecked, while both outer ends must keep the pure colours.
TEST_F(AmpelCanvasTest, ImageIsStretchedOverTheWholeBar) {
    QImage halves(2, 1, QImage::Format_ARGB32);
    halves.setPixel(0, 0, qRgb(255, 0, 0));
    halves.setPixel(1, 0, qRgb(0, 0, 255));
    bar.Event_Open();
    bar.SetImage(std::make_shared<rb::Picture>(halves));

    const QImage shown = bar.Render();
    ASSERT_EQ(shown.size(), QSize(133, 18));
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            ASSERT_EQ(qAlpha(p), 255) << x << "," << y;
            if (x < 60) {
                ASSERT_GT(qRed(p), qBlue(p)) << x << "," << y;
            } else if (x > 72) {
                ASSERT_GT(qBlue(p), qRed(p)) << x << "," << y;
            }
        }
    }
    // The outer ends show the pure colours.
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(132, 17), qRgb(0, 0, 255));
}

// Setting nil after an image clears it, and the next render is fully transparent again.
TEST_F(AmpelCanvasTest, NilEmptiesTheBarAgain) {
    bar.Event_Open();
    bar.SetImage(Anzeigebalken_grün());
    ASSERT_FALSE(Transparent(bar.Render()));
    bar.SetImage(nullptr);
    EXPECT_EQ(bar.Image(), nullptr);
    EXPECT_TRUE(Transparent(bar.Render()));
}

}  // namespace
