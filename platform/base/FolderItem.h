#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>

#include "platform/base/Date.h"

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
    // The next line without its ending (LF, CR LF or CR), each byte one character (ASCII and
    // Latin-1 read alike); empty at the end of the file.
    QString ReadLine();
    // True when nothing is left to read.
    bool EndOfFile() const;
    void Close();

  private:
    std::unique_ptr<QFile> file_;
};

// A writing stream over a text file, in UTF-8. Failures raise IOException, so a report that
// could not be written is never taken for saved.
class TextOutputStream {
  public:
    explicit TextOutputStream(std::unique_ptr<QFile> file) : file_(std::move(file)) {}
    // Closes quietly if Close was not called.
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // `text` and EndOfLine().
    void WriteLine(const QString& text);
    // Writes what is buffered and closes the file.
    void Close();

  private:
    std::unique_ptr<QFile> file_;
};

// Creation and modification time of a file; either may be unknown (nullopt).
struct FileDates {
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
};
// The file's dates from statx; the creation date only where the file system keeps one.
FileDates ReadFileDates(const QString& path);

// A file or folder by path; it need not exist. Navigation that cannot give an item
// returns nullptr, which callers treat as nil.
class FolderItem {
  public:
    explicit FolderItem(QString path);

    static FolderItemPtr Make(const QString& path) { return std::make_shared<FolderItem>(path); }

    QString NativePath() const { return path_; }
    // The absolute path (a relative item is taken from the working folder).
    QString AbsolutePath() const;
    QString Name() const;
    // Size in bytes; 0 for a missing file.
    quint64 Length() const;
    // nullopt when the file is missing or the file system keeps no such date.
    std::optional<Date> CreationDate() const;
    std::optional<Date> ModificationDate() const;
    // Deletes the file (or empty folder); false when it could not.
    bool Delete() const;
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
    // Creates the file, or empties an existing one, for writing; nullptr when it cannot be
    // created (a folder, a missing parent, no permission).
    std::unique_ptr<TextOutputStream> CreateTextFile() const;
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
