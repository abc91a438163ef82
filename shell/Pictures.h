#pragma once

#include <thread>

#include "platform/base/FolderItem.h"
#include "platform/base/Picture.h"

// The bundle's pictures, one item each. An item reads its file on first use and keeps it
// while the bundle stays the same; while the file cannot be read it returns nullptr and tries
// again next call.
// Masked items draw their "_alpha" picture into their mask once, right after loading.
rb::PicturePtr Anzeigebalken_grün();
rb::PicturePtr Anzeigebalken_gelb();
rb::PicturePtr Anzeigebalken_rot();
rb::PicturePtr Anzeigebalken_alpha();
rb::PicturePtr Grauer_Balken();
rb::PicturePtr Grauer_Balken_alpha();
rb::PicturePtr button_fragezeichen();
rb::PicturePtr button_fragezeichen_alpha();
rb::PicturePtr mavericks_header_grafik_1280x116_v1();
rb::PicturePtr SchriftKVG();
rb::PicturePtr SchriftKVK();

// Reads every item's file on a thread of its own, so that decoding overlaps with building the
// first window; an item used before its file was read waits for it, and one whose read failed
// reads its file again. Made on the main thread once the application object exists; the first
// use of an item takes what was read ahead for the bundle it finds then. Destroying it waits for
// the thread and drops what no item took. One at a time.
class PicturePrefetch {
  public:
    PicturePrefetch();
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

  private:
    std::thread thread_;
};

// The bundle's Resources folder, found from the executable; nullptr when there is none.
rb::FolderItemPtr BundleResourcesFolder();
