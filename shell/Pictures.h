#pragma once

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

// The bundle's Resources folder, found from the executable; nullptr when there is none.
rb::FolderItemPtr BundleResourcesFolder();
