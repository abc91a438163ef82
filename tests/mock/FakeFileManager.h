#pragma once

#include <QStringList>

#include "platform/base/FileManager.h"

// A file manager that notes the items it was asked to show and answers `result`.
class FakeFileManager : public rb::FileManager {
  public:
    QStringList shown;
    bool result = true;

    bool ShowItem(const QString& path) override {
        shown << path;
        return result;
    }
};
