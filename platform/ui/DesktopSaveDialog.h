#pragma once

#include "platform/base/SaveDialog.h"

namespace rb {

// Qt's save dialog over the active window, opened in the user's documents folder; it asks
// before replacing an existing file.
class DesktopSaveDialog : public SaveDialog {
  public:
    FolderItemPtr GetSaveFolderItem(const QString& fileType, const QString& defaultName) override;
};

}  // namespace rb
