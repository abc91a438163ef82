#pragma once

#include "platform/base/FolderItem.h"

namespace rb {

class NSWorkspaceMBS {
  public:
    // Shows `item` selected in the desktop's file manager (CurrentFileManager). False for
    // nil or a missing item and when nothing took the request; raises nothing.
    static bool selectFile(const FolderItemPtr& item);
};

}  // namespace rb
