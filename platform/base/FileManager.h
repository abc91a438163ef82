#pragma once

#include <QString>

namespace rb {

// The desktop's file manager, asked to show an item.
class FileManager {
  public:
    virtual ~FileManager() = default;
    // Shows the item at the native path `path` selected in a file-manager window, or where no
    // file manager takes such requests, opens its folder with the desktop's default handler.
    // True when one of them took the request. Returns without waiting for the window.
    virtual bool ShowItem(const QString& path) = 0;
};

// The file manager in use (Services::fileManager), else the real one.
FileManager& CurrentFileManager();

}  // namespace rb
