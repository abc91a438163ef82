#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QMetaType>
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
// could not be written is never taken for saved. Nothing is final before Close succeeds: a
// failed write or Close, or a stream destroyed unclosed, leaves the path as it was before
// CreateTextFile (an earlier file with its content and its links, or no file at all).
class TextOutputStream {
  public:
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // `text` and EndOfLine().
    void WriteLine(const QString& text);
    // Writes what is buffered and makes the file final. After a failure (here or in WriteLine)
    // it raises IOException again; after a success it does nothing.
    void Close();

  private:
    friend class FolderItem;
    // How the file written stands to what was at the path before.
    enum class Way {
        Create,   // a new file at `path`, removed again on failure
        Replace,  // a new file at `temporary`, renamed over `path` at Close
        InPlace,  // the earlier file itself; its `earlier` bytes and times are put back on failure
    };
    struct Target {
        Way way = Way::Create;
        int fd = -1;  // the file being written; the stream closes it
        QByteArray path;
        QByteArray temporary;
        QByteArray earlier;
        struct stat status {};  // the earlier file's, for InPlace
    };
    explicit TextOutputStream(Target target);
    // Takes back everything written and closes the file.
    void Undo();
    void CloseDescriptor();

    Target target_;
    std::unique_ptr<QFile> file_;
    enum class State { Open, Saved, Undone } state_ = State::Open;
};

// Creation and modification time of a file; either may be unknown (nullopt).
struct FileDates {
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
};
// The file's dates from statx; the creation date only where the file system keeps one.
FileDates ReadFileDates(const QString& path);

// A file or folder by path; it need not exist. Navigation that cannot give an item
// returns nullptr, which callers treat as nil. An item is either resolved (a symbolic link
// at its path is followed, as for items made from paths) or taken as itself (items handed
// out by TrueItem and their Child items: a link is then a file of its own, never followed).
// Paths are texts in the lossless form of PathBytes.h, so every name on a volume, UTF-8 or
// not, leads back to the same bytes; only the display forms replace what is no UTF-8.
// One thread at a time may use an item.
class FolderItem {
  public:
    explicit FolderItem(QString path, bool followLinks = true);

    static FolderItemPtr Make(const QString& path) { return std::make_shared<FolderItem>(path); }

    QString NativePath() const { return path_; }
    // The absolute path (a relative item is taken from the working folder).
    QString AbsolutePath() const;
    bool FollowsLinks() const { return followLinks_; }
    QString Name() const;
    // Size in bytes; 0 for a missing file.
    quint64 Length() const;
    // nullopt when the file is missing or the file system keeps no such date.
    std::optional<Date> CreationDate() const;
    std::optional<Date> ModificationDate() const;
    // Deletes the file (or empty folder); false when it could not.
    bool Delete() const;
    bool Exists() const;
    // True for a folder, bundles included; false for a link taken as itself.
    bool Directory() const;
    // False for a hidden item (a name that begins with a dot).
    bool Visible() const;

    // The item `name` inside this folder (existing or not); nullptr when this item is not
    // an existing folder or `name` is not a plain file name. As on the Mac's file system,
    // which ignores case: without an entry of exactly that name, an entry whose name differs
    // only in case is taken.
    FolderItemPtr Child(const QString& name) const;
    // The enclosing folder, resolved; nullptr at the file system's root.
    FolderItemPtr Parent() const;

    // Number of entries of a folder; 0 for anything else. "." and ".." never count, nor an
    // AppleDouble file "._name" that stands beside its "name" (it is that item's Finder data).
    int Count() const;
    // The entry at 1-based `index`, in order of names compared ignoring case, taken as
    // itself (links not followed); nullptr when `index` is out of range. Count lists the
    // folder; TrueItem numbers the entries as that listing found them (a snapshot: changes
    // since show at the next Count) and lists only when there is none, so a walk "1 to Count"
    // reads a folder once, however often it changes meanwhile.
    FolderItemPtr TrueItem(int index) const;

    // The four-character Mac file type from the item's Finder information: the extended
    // attribute com.apple.FinderInfo (as the hfsplus driver shows it, also with "osx." or
    // "user." before it), else the Finder-information entry of an AppleDouble file "._name"
    // beside the item. Empty for folders and when there is none.
    QString MacType() const;
    // The item's file URL, percent-encoded (a byte that is no UTF-8 as itself), ending in "/"
    // for a folder.
    QString URLPath() const;
    // The POSIX path as the Mac sees it: for an item under the Mac root, its path below the
    // root (the root itself is "/"); else the native path.
    QString UnixpathMBS() const;
    // The native path quoted for a shell command line.
    QString ShellPath() const;
    // The name as the Finder shows it: an application bundle (a folder ending in ".app",
    // any case) without that ending, and ":" shown as "/"; bytes that are no UTF-8 as U+FFFD.
    QString DisplayName() const;
    // The display names from the volume down to this item joined with `delimiter`. The
    // volume is the Mac root (its folder's name; the root "/" has none, so such a path begins
    // with the delimiter), or the file system's root for items outside it. For display: bytes
    // that are no UTF-8 as U+FFFD.
    QString DisplayPathMBS(const QString& delimiter) const;

    // nullptr when the item is no regular file or cannot be opened for reading.
    std::unique_ptr<TextInputStream> OpenAsTextFile() const;
    // A stream whose text becomes the file's content when it closes successfully; an earlier
    // file (a link followed) keeps its content until then, and keeps it after a failure. nullptr
    // when the file cannot be created (a folder, a missing parent, no permission), is read-only
    // for its owner or the user, or is no regular file (a FIFO, a device, a socket); also when
    // its earlier content could be kept neither beside it nor, above 64 MB, in memory. A
    // dangling link is followed to create the file it names; the link itself is never changed.
    // Never blocks on opening.
    std::unique_ptr<TextOutputStream> CreateTextFile() const;
    // nullptr when the file is missing or not a readable picture.
    std::shared_ptr<Picture> OpenAsPicture() const;

  private:
    struct Listing;
    const Listing* Entries(bool fresh) const;

    QString path_;
    bool followLinks_ = true;
    mutable std::shared_ptr<Listing> listing_;
};

// The item at the Mac POSIX path `macPath` ("/Applications"), under the Mac root; ".." never
// leads above the root. The item need not exist.
FolderItemPtr MacPathItem(const QString& macPath);

// The item for `path` in path mode 1 (a POSIX path on the Mac, resolved under the Mac root);
// nullptr for a relative path or another mode.
FolderItemPtr GetFolderItem(const QString& path, int pathMode);

namespace SpecialFolder {
// The Mac's Applications folder; nullptr when it is missing.
FolderItemPtr Applications();
}  // namespace SpecialFolder
// A regular file at `path` (links followed), open for reading pieces at given offsets. Never
// opens anything else: a device or FIFO is not even opened, and a file swapped for one between
// the check and the open is refused too.
class RegularFileReader {
  public:
    explicit RegularFileReader(const QString& path);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    bool Open() const { return fd_ >= 0; }
    // The open file's status (size, identity, times).
    const struct stat& Status() const { return status_; }
    // `length` bytes at `offset`, or fewer at the file's end or a read error.
    QByteArray Read(qint64 offset, qint64 length) const;

  private:
    int fd_ = -1;
    QByteArray path_;
    struct stat status_ {};
};

// The bytes of the regular file at `path` (links followed), when it holds at most `maxBytes`.
// nullopt when it is missing, unreadable, larger, or no regular file (folder, FIFO, device,
// socket). Never blocks on opening and never opens anything but a regular file.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

// An AppleDouble copy keeps the Finder data of "name" in a companion file "._name" beside it.
// The name whose data the companion `name` would hold ("x" for "._x"); empty for any other name.
QString AppleDoubleSubject(const QString& name);
// The companion's name for the item `name`.
QString AppleDoubleCompanion(const QString& name);

// The mounted volume at `index`; 0 is the boot volume (the Mac's root folder).
FolderItemPtr Volume(int index);

// Path of the running executable (Services::executablePath); inside a bundle that is
// Contents/MacOS/<name>.
QString ExecutablePath();

}  // namespace rb

Q_DECLARE_METATYPE(rb::FolderItemPtr)
