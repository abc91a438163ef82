#pragma once

#include <QString>

#include "platform/base/FolderItem.h"

namespace rb {

// The desktop's dialog that asks where to save a file.
class SaveDialog {
  public:
    virtual ~SaveDialog() = default;

    // Shows the dialog modally with `defaultName` offered and files of `fileType` ("text")
    // listed; the chosen file (existing or not), or nullptr when the user cancels.
    virtual FolderItemPtr GetSaveFolderItem(const QString& fileType,
                                            const QString& defaultName) = 0;
};

// The installed save dialog, else the desktop's (platform/ui/DesktopSaveDialog.cpp).
SaveDialog& CurrentSaveDialog();
// CurrentSaveDialog().GetSaveFolderItem(fileType, defaultName).
FolderItemPtr GetSaveFolderItem(const QString& fileType, const QString& defaultName);

}  // namespace rb
