#pragma once

#include <QDBusConnection>
#include <QUrl>
#include <functional>

#include "platform/base/FileManager.h"

namespace rb {

// Asks org.freedesktop.FileManager1 on the session bus to show an item (ShowItems). When no
// program owns or can be started for that name, or the call fails, the item's folder goes
// to `openFolder` instead (the desktop's default handler unless given).
class FreedesktopFileManager : public FileManager {
  public:
    FreedesktopFileManager();
    FreedesktopFileManager(QDBusConnection bus, std::function<bool(const QUrl&)> openFolder);

    bool ShowItem(const QString& path) override;

  private:
    bool FileManagerPresent();
    bool OpenFolderOf(const QString& path);

    QDBusConnection bus_;
    std::function<bool(const QUrl&)> openFolder_;
};

}  // namespace rb
