#pragma once

#include <QMetaType>
#include <QString>
#include <memory>
#include <optional>

#include "platform/base/Date.h"

namespace rb {

class Picture;
class FolderItem;
using FolderItemPtr = std::shared_ptr<FolderItem>;

class TextInputStream;
class TextOutputStream;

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

}  // namespace rb

Q_DECLARE_METATYPE(rb::FolderItemPtr)
