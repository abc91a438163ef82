#pragma once

#include "platform/base/FolderItem.h"
#include "platform/base/Picture.h"
#include "platform/base/VolumeReader.h"

namespace rb {

// The item's icon as the Finder would show it, as a picture `width` pixels square: a bundle's
// own icon (the .icns file that CFBundleIconFile names in Contents/Resources), else the
// desktop's generic icon for a folder, an application (an application bundle or a file of
// Mac type APPL) or a file. nullptr for a missing item or a width below 1. `flags` is kept
// for callers and has no effect.
PicturePtr IconMBS(const FolderItem& item, int width, int flags = 0);
// The same, with the volume's reads done by `reads`, so that a volume that stops answering
// does not hold up the caller: nullptr (no icon) when they do not return in time.
PicturePtr IconMBS(const FolderItem& item, int width, int flags, VolumeReader& reads);

}  // namespace rb
