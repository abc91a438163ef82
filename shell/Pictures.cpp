#include "shell/Pictures.h"

#include <array>
#include <future>
#include <utility>
#include <vector>

#include "platform/base/FolderItem.h"
#include "platform/base/MainBundle.h"
#include "platform/base/RuntimeException.h"
#include "platform/base/SignalStack.h"
#include "platform/ui/Application.h"

namespace {

// The items, in the order the main window first uses them, which is the order they are read
// ahead in.
enum Index : size_t {
    kHeader,
    kBalkenAlpha,
    kRot,
    kGrauAlpha,
    kGrau,
    kFrageAlpha,
    kFrage,
    kGrün,
    kGelb,
    kKVK,
    kKVG,
    kItemCount
};

struct Item {
    const char* file;
    rb::PicturePtr (*mask)();  // the item whose picture becomes this one's mask
};

// The "ü" of the green bar's file name is stored decomposed: u + U+0308.
// clang-format off
constexpr std::array<Item, kItemCount> kItems = [] {
    std::array<Item, kItemCount> items{};
    items[kHeader]      = {"mavericks_header_grafik_1280x116_v1.png", nullptr};
    items[kBalkenAlpha] = {"Anzeigebalken_alpha.png",                 nullptr};
    items[kRot]         = {"Anzeigebalken_rot.png",                   Anzeigebalken_alpha};
    items[kGrauAlpha]   = {"Grauer_Balken_alpha.png",                 nullptr};
    items[kGrau]        = {"Grauer_Balken.png",                       Grauer_Balken_alpha};
    items[kFrageAlpha]  = {"button_fragezeichen_alpha.png",           nullptr};
    items[kFrage]       = {"button_fragezeichen.png",                 button_fragezeichen_alpha};
    items[kGrün]        = {"Anzeigebalken_gru\xcc\x88n.png",          Anzeigebalken_alpha};
    items[kGelb]        = {"Anzeigebalken_gelb.png",                  Anzeigebalken_alpha};
    items[kKVK]         = {"SchriftKVK.png",                          nullptr};
    items[kKVG]         = {"SchriftKVG.png",                          nullptr};
    return items;
}();
// clang-format on

// One item's picture and the executable whose bundle it came from: a picture of another
// bundle (tests point the executable elsewhere) is not this one's. Used on the main thread only.
struct Cache {
    QString from;
    rb::PicturePtr picture;
    // The file `aheadPath` as a PicturePrefetch read it; taken by the first use of that file.
    QString aheadPath;
    std::shared_future<QImage> ahead;
};
std::array<Cache, kItemCount> gCaches;

QString ExecutableKey() {
    const rb::Application* app = rb::GetAppObject();
    const rb::FolderItemPtr exe = app ? app->ExecutableFile() : nullptr;
    return exe ? exe->NativePath() : QString();
}

// The picture read ahead from `path`, waiting for it; nullptr when there is none or its read
// failed, so that the file is tried again now.
rb::PicturePtr TakeAhead(Cache& cache, const QString& path) {
    if (!cache.ahead.valid() || cache.aheadPath != path) return nullptr;
    QImage image = cache.ahead.get();
    cache.ahead = {};
    cache.aheadPath.clear();
    if (image.isNull()) return nullptr;
    return std::make_shared<rb::Picture>(std::move(image));
}

rb::PicturePtr Load(Index index) {
    const Item& item = kItems[index];
    Cache& cache = gCaches[index];
    const QString from = ExecutableKey();
    if (cache.picture && cache.from == from) return cache.picture;
    cache.picture = nullptr;
    const rb::FolderItemPtr resources = BundleResourcesFolder();
    if (!resources) return nullptr;
    const rb::FolderItemPtr file = resources->Child(QString::fromUtf8(item.file));
    cache.from = from;
    cache.picture = TakeAhead(cache, rb::Deref(file).NativePath());
    if (!cache.picture) cache.picture = file->OpenAsPicture();
    if (cache.picture && item.mask) {
        // A missing grey-scale picture leaves the mask as it was made: fully opaque.
        if (rb::PicturePtr alpha = item.mask()) {
            rb::Graphics g = cache.picture->Mask(true)->Graphics();
            g.DrawPicture(alpha.get(), 0, 0);
        }
    }
    return cache.picture;
}

}  // namespace

rb::FolderItemPtr BundleResourcesFolder() {
    // Without an application object there is no bundle to read from.
    if (rb::GetAppObject() == nullptr) return nullptr;
    rb::FolderItemPtr resources;
    try {
        resources = rb::MainBundleItem(QStringLiteral("Resources"));
    } catch (const rb::NilObjectException&) {
        return nullptr;  // no bundle around the executable
    }
    if (!resources || !resources->Directory()) return nullptr;
    return resources;
}

#define KV_PICTURE_ITEM(Name, Index) \
    rb::PicturePtr Name() {          \
        return Load(Index);          \
    }

KV_PICTURE_ITEM(Anzeigebalken_grün, kGrün)
KV_PICTURE_ITEM(Anzeigebalken_gelb, kGelb)
KV_PICTURE_ITEM(Anzeigebalken_rot, kRot)
KV_PICTURE_ITEM(Anzeigebalken_alpha, kBalkenAlpha)
KV_PICTURE_ITEM(Grauer_Balken, kGrau)
KV_PICTURE_ITEM(Grauer_Balken_alpha, kGrauAlpha)
KV_PICTURE_ITEM(button_fragezeichen, kFrage)
KV_PICTURE_ITEM(button_fragezeichen_alpha, kFrageAlpha)
KV_PICTURE_ITEM(mavericks_header_grafik_1280x116_v1, kHeader)
KV_PICTURE_ITEM(SchriftKVG, kKVG)
KV_PICTURE_ITEM(SchriftKVK, kKVK)

PicturePrefetch::PicturePrefetch() {
    const rb::FolderItemPtr resources = BundleResourcesFolder();
    if (!resources) return;
    std::vector<QString> paths;
    std::vector<std::promise<QImage>> promises(kItems.size());
    for (const Item& item : kItems)
        paths.push_back(rb::Deref(resources->Child(QString::fromUtf8(item.file))).NativePath());
    std::vector<std::shared_future<QImage>> results;
    for (std::promise<QImage>& promise : promises) results.push_back(promise.get_future().share());
    try {
        thread_ =
            std::thread(rb::WithSignalStack([paths, promises = std::move(promises)]() mutable {
                for (size_t i = 0; i < paths.size(); ++i)
                    promises[i].set_value(rb::ReadPictureFile(paths[i]));
            }));
    } catch (const std::system_error&) {
        return;  // no thread to spare: each item reads its file on first use, as without
    }
    for (size_t i = 0; i < kItems.size(); ++i) {
        gCaches[i].aheadPath = paths[i];
        gCaches[i].ahead = std::move(results[i]);
    }
}

PicturePrefetch::~PicturePrefetch() {
    if (!thread_.joinable()) return;
    thread_.join();
    // What no item took stays unread.
    for (Cache& cache : gCaches) {
        cache.ahead = {};
        cache.aheadPath.clear();
    }
}
