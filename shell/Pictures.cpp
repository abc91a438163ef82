#include "shell/Pictures.h"

#include "platform/base/FolderItem.h"
#include "platform/base/RuntimeException.h"
#include "platform/ui/Application.h"

namespace {

// One item's picture and the executable whose bundle it came from: a picture of another
// bundle (tests point the executable elsewhere) is not this one's.
struct Cache {
    QString from;
    rb::PicturePtr picture;
};

QString ExecutableKey() {
    const rb::Application* app = rb::GetAppObject();
    const rb::FolderItemPtr exe = app ? app->ExecutableFile() : nullptr;
    return exe ? exe->NativePath() : QString();
}

// `mask`: the item whose picture becomes this one's mask.
rb::PicturePtr Load(Cache& cache, const QString& fileName, rb::PicturePtr (*mask)() = nullptr) {
    const QString from = ExecutableKey();
    if (cache.picture && cache.from == from) return cache.picture;
    cache.picture = nullptr;
    const rb::FolderItemPtr resources = BundleResourcesFolder();
    if (!resources) return nullptr;
    cache.from = from;
    cache.picture = rb::Deref(resources->Child(fileName)).OpenAsPicture();
    if (cache.picture && mask) {
        // A missing grey-scale picture leaves the mask as it was made: fully opaque.
        if (rb::PicturePtr alpha = mask()) {
            rb::Graphics g = cache.picture->Mask(true)->Graphics();
            g.DrawPicture(alpha.get(), 0, 0);
        }
    }
    return cache.picture;
}

#define KV_PICTURE_ITEM(Item, File, Mask)                  \
    rb::PicturePtr Item() {                                \
        static Cache cache;                                \
        return Load(cache, QString::fromUtf8(File), Mask); \
    }

}  // namespace

rb::FolderItemPtr BundleResourcesFolder() {
    rb::Application* app = rb::GetAppObject();
    rb::FolderItemPtr exe = app ? app->ExecutableFile() : nullptr;
    if (!exe) return nullptr;
    rb::FolderItemPtr macos = exe->Parent();
    rb::FolderItemPtr contents = macos ? macos->Parent() : nullptr;
    rb::FolderItemPtr resources = contents ? contents->Child(QStringLiteral("Resources")) : nullptr;
    if (!resources || !resources->Directory()) return nullptr;
    return resources;
}

// The "ü" of the green bar's file name is stored decomposed: u + U+0308.
KV_PICTURE_ITEM(Anzeigebalken_grün, "Anzeigebalken_gru\xcc\x88n.png", Anzeigebalken_alpha)
KV_PICTURE_ITEM(Anzeigebalken_gelb, "Anzeigebalken_gelb.png", Anzeigebalken_alpha)
KV_PICTURE_ITEM(Anzeigebalken_rot, "Anzeigebalken_rot.png", Anzeigebalken_alpha)
KV_PICTURE_ITEM(Anzeigebalken_alpha, "Anzeigebalken_alpha.png", nullptr)
KV_PICTURE_ITEM(Grauer_Balken, "Grauer_Balken.png", Grauer_Balken_alpha)
KV_PICTURE_ITEM(Grauer_Balken_alpha, "Grauer_Balken_alpha.png", nullptr)
KV_PICTURE_ITEM(button_fragezeichen, "button_fragezeichen.png", button_fragezeichen_alpha)
KV_PICTURE_ITEM(button_fragezeichen_alpha, "button_fragezeichen_alpha.png", nullptr)
KV_PICTURE_ITEM(mavericks_header_grafik_1280x116_v1, "mavericks_header_grafik_1280x116_v1.png",
                nullptr)
KV_PICTURE_ITEM(SchriftKVG, "SchriftKVG.png", nullptr)
KV_PICTURE_ITEM(SchriftKVK, "SchriftKVK.png", nullptr)
