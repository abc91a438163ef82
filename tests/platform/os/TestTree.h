#pragma once

#include <plist/plist.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <utility>
#include <vector>

#include "mock/FakeServices.h"
#include "support/MacFixtures.h"

// A scratch folder that stands for a machine's file system.
class TestTree {
  public:
    QString Root() const { return dir_.path(); }
    QString Path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }

    void Write(const QString& relative, const QByteArray& bytes) const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
    }
    void MakeDir(const QString& relative) const { QDir().mkpath(Path(relative)); }

  private:
    QTemporaryDir dir_;
};

// A property list of one string-valued dictionary, as XML or in binary form.
inline QByteArray PlistOf(const std::vector<std::pair<const char*, const char*>>& entries,
                          bool binary) {
    plist_t dict = plist_new_dict();
    for (const auto& [key, value] : entries)
        plist_dict_set_item(dict, key, plist_new_string(value));
    return fixtures::PlistBytes(dict, binary);
}

// Points MacRoot() at a folder for the lifetime of the object.
class ScopedMacRoot {
  public:
    explicit ScopedMacRoot(const QString& root) { layer_.services.macRoot = root; }

  private:
    ServicesLayer layer_;
};
