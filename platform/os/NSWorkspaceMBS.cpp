#include "platform/os/NSWorkspaceMBS.h"

#include "platform/base/FileManager.h"

namespace rb {

bool NSWorkspaceMBS::selectFile(const FolderItemPtr& item) {
    if (!item || !item->Exists()) return false;
    return CurrentFileManager().ShowItem(item->NativePath());
}

}  // namespace rb
