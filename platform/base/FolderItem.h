#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>

namespace rb {

class Picture;
class FolderItem;
using FolderItemPtr = std::shared_ptr<FolderItem>;

// A reading stream over a text file.
class TextInputStream {
  public:
    explicit TextInputStream(std::unique_ptr<QFile> file) : file_(std::move(file)) {}
    // The rest of the file, bytes unchanged (no encoding conversion).
    QByteArray ReadAll();
    void Close();

  private:
    std::unique_ptr<QFile> file_;
};

// A file or folder by path; it need not exist. Navigation that cannot give an item
// returns nullptr, which callers treat as nil.
class FolderItem {
  public:
    explicit FolderItem(QString path);

    static FolderItemPtr Make(const QString& path) { return std::make_shared<FolderItem>(path); }

    QString NativePath() const { return path_; }
    QString Name() const;
    bool Exists() const;
    bool Directory() const;
    // False for a hidden item (a name that begins with a dot).
    bool Visible() const;

    // Number of items in this folder, hidden ones included; 0 for a file.
    int Count() const;
    // The index-th item of this folder (from 1, in name order), a link taken as itself rather
    // than its target; nullptr outside 1 to Count().
    FolderItemPtr TrueItem(int index) const;

    // The item `name` inside this folder (existing or not); nullptr when this item is not
    // an existing folder or `name` is not a plain file name.
    FolderItemPtr Child(const QString& name) const;
    // The enclosing folder; nullptr at the file system's root.
    FolderItemPtr Parent() const;

    // nullptr when the item is no regular file or cannot be opened for reading.
    std::unique_ptr<TextInputStream> OpenAsTextFile() const;
    // nullptr when the file is missing or not a readable picture.
    std::shared_ptr<Picture> OpenAsPicture() const;

  private:
    QString path_;
};

// The bytes of the regular file at `path` (links followed), when it holds at most `maxBytes`.
// nullopt when it is missing, unreadable, larger, or no regular file (folder, FIFO, device,
// socket). Never blocks on opening and never opens anything but a regular file.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

// The mounted volume at `index`; 0 is the boot volume (the Mac's root folder).
FolderItemPtr Volume(int index);

// Path of the running executable (Services::executablePath); inside a bundle that is
// Contents/MacOS/<name>.
QString ExecutablePath();

}  // namespace rb
