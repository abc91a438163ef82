/*
 * Checks that the item exists, then asks the desktop file manager to show its native path.
 */
#include "platform/os/NSWorkspaceMBS.h"

#include "platform/base/FileManager.h"

namespace rb {

bool NSWorkspaceMBS::selectFile(const FolderItemPtr& item) {
    if (!item || !item->Exists()) return false;
    return CurrentFileManager().ShowItem(item->NativePath());
}

bool NSWorkspaceMBS::selectFile(const FolderItemPtr& item, VolumeReader& reads) {
    // Existence is checked through `reads` on a copy of the item; an empty result counts as
    // missing.
    if (!item || !reads(item->NativePath(), [i = *item] { return i.Exists(); }).value_or(false))
        return false;
    return CurrentFileManager().ShowItem(item->NativePath());
}

}  // namespace rb
