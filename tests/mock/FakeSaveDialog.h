#pragma once

#include <QStringList>
#include <functional>

#include "platform/base/SaveDialog.h"

// Answers the save dialog with `chosen` (empty: the user cancels), or with what `onShow`
// returns when set; remembers what it was asked.
class FakeSaveDialog : public rb::SaveDialog {
  public:
    QString chosen;
    std::function<QString()> onShow;
    int shown = 0;
    QString lastFileType;
    QString lastDefaultName;

    rb::FolderItemPtr GetSaveFolderItem(const QString& fileType,
                                        const QString& defaultName) override {
        ++shown;
        lastFileType = fileType;
        lastDefaultName = defaultName;
        const QString path = onShow ? onShow() : chosen;
        return path.isEmpty() ? nullptr : rb::FolderItem::Make(path);
    }
};
