/*
 * Only index 0, the Mac root, exists; any other index gives null.
 */
#include "platform/base/Volumes.h"

#include "platform/base/SystemInfo.h"

namespace rb {

FolderItemPtr Volume(int index) {
    if (index != 0) return nullptr;
    return FolderItem::Make(MacRoot());
}

}  // namespace rb
