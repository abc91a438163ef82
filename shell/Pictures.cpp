#include "shell/Pictures.h"

#include <array>
#include <future>
#include <utility>
#include <vector>

#include "platform/base/FolderItem.h"
#include "platform/base/RuntimeException.h"
#include "platform/ui/Application.h"

namespace {

struct Item {
    const char* file;
    rb::PicturePtr (*mask)();  // the item whose picture becomes this one's mask
};

// In the order the main window first uses them, which is the order they are read ahead in.
// The "ü" of the green bar's file name is stored decomposed: u + U+0308.
// clang-format off
constexpr std::array kItems = {
    Item{"mavericks_header_grafik_1280x116_v1.png", nullptr},
    Item{"Anzeigebalken_alpha.png",                 nullptr},
    Item{"Anzeigebalken_rot.png",                   Anzeigebalken_alpha},
    Item{"Grauer_Balken_alpha.png",                 nullptr},
    Item{"Grauer_Balken.png",                       Grauer_Balken_alpha},
    Item{"button_fragezeichen_alpha.png",           nullptr},
    Item{"button_fragezeichen.png",                 button_fragezeichen_alpha},
    Item{"Anzeigebalken_gru\xcc\x88n.png",          Anzeigebalken_alpha},
    Item{"Anzeigebalken_gelb.png",                  Anzeigebalken_alpha},
    Item{"SchriftKVK.png",                          nullptr},
    Item{"SchriftKVG.png",                          nullptr},
};
// clang-format on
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
};
static_assert(kKVG + 1 == kItems.size());

// One item's picture and the executable whose bundle it came from: a picture of another
// bundle (tests point the executable elsewhere) is not this one's. Used on the main thread only.
struct Cache {
    QString from;
    rb::PicturePtr picture;
    // The file `aheadPath` as a PicturePrefetch read it; taken by the first use of that file.
    QString aheadPath;
    std::shared_future<QImage> ahead;
};
std::array<Cache, kItems.size()> gCaches;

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
    rb::Application* app = rb::GetAppObject();
    rb::FolderItemPtr exe = app ? app->ExecutableFile() : nullptr;
    if (!exe) return nullptr;
    rb::FolderItemPtr macos = exe->Parent();
    rb::FolderItemPtr contents = macos ? macos->Parent() : nullptr;
    rb::FolderItemPtr resources = contents ? contents->Child(QStringLiteral("Resources")) : nullptr;
    if (!resources || !resources->Directory()) return nullptr;
    return resources;
}

rb::PicturePtr Anzeigebalken_grün() {
    return Load(kGrün);
}
rb::PicturePtr Anzeigebalken_gelb() {
    return Load(kGelb);
}
rb::PicturePtr Anzeigebalken_rot() {
    return Load(kRot);
}
rb::PicturePtr Anzeigebalken_alpha() {
    return Load(kBalkenAlpha);
}
rb::PicturePtr Grauer_Balken() {
    return Load(kGrau);
}
rb::PicturePtr Grauer_Balken_alpha() {
    return Load(kGrauAlpha);
}
rb::PicturePtr button_fragezeichen() {
    return Load(kFrage);
}
rb::PicturePtr button_fragezeichen_alpha() {
    return Load(kFrageAlpha);
}
rb::PicturePtr mavericks_header_grafik_1280x116_v1() {
    return Load(kHeader);
}
rb::PicturePtr SchriftKVG() {
    return Load(kKVG);
}
rb::PicturePtr SchriftKVK() {
    return Load(kKVK);
}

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
        thread_ = std::thread([paths, promises = std::move(promises)]() mutable {
            for (size_t i = 0; i < paths.size(); ++i)
                promises[i].set_value(rb::ReadPictureFile(paths[i]));
        });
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
