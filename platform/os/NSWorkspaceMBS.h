#pragma once

#include "platform/base/FolderItem.h"
#include "platform/base/VolumeReader.h"

namespace rb {

class NSWorkspaceMBS {
  public:
    // Shows `item` selected in the desktop's file manager (CurrentFileManager). False for
    // nil or a missing item and when nothing took the request; raises nothing.
    static bool selectFile(const FolderItemPtr& item);
    // The same with `item` looked at by `reads`: one whose look does not return in time counts
    // as missing.
    static bool selectFile(const FolderItemPtr& item, VolumeReader& reads);
};

}  // namespace rb
