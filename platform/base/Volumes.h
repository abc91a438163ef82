#pragma once

#include "platform/base/FolderItem.h"

namespace rb {

// The mounted volume at `index`; 0 is the boot volume (the Mac's root folder).
FolderItemPtr Volume(int index);

}  // namespace rb
