#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "platform/base/FolderItem.h"

namespace rb {

class CFStringMBS;
class CFURLMBS;
class CFBundleMBS;
using CFStringMBSPtr = std::shared_ptr<CFStringMBS>;
using CFURLMBSPtr = std::shared_ptr<CFURLMBS>;
using CFBundleMBSPtr = std::shared_ptr<CFBundleMBS>;

class CFStringMBS {
  public:
    explicit CFStringMBS(QString text) : text_(std::move(text)) {}
    QString str() const { return text_; }

  private:
    QString text_;
};

// A file URL.
class CFURLMBS {
  public:
    // `followLinks` false: a link at the path stands for itself (a file), as for items that
    // TrueItem hands out.
    explicit CFURLMBS(QString nativePath, bool followLinks = true)
        : path_(std::move(nativePath)), followLinks_(followLinks) {}
    QString NativePath() const { return path_; }
    bool FollowsLinks() const { return followLinks_; }
    // The item at the URL; nullptr when nothing is there. A URL that follows links gives the
    // file itself, every link on its way followed as on the Mac (ResolveOnVolume, within the
    // Mac volume), so that whoever examines the item sees the file and not a link; nullptr when
    // a link leads off the volume, links loop or the file is missing.
    FolderItemPtr file() const;

  private:
    QString path_;
    bool followLinks_;
};

// A bundle folder, read through its Contents/Info.plist (XML or binary). The property list
// is read again on every question, so answers follow the disk.
class CFBundleMBS {
  public:
    explicit CFBundleMBS(QString folder) : folder_(std::move(folder)) {}

    // CFBundleIdentifier; nullptr when the property list or a text value is missing.
    CFStringMBSPtr Identifier() const;
    // Contents/MacOS/ followed by CFBundleExecutable; nullptr when the property list or the
    // name is missing or the name is no plain file name. The file need not exist.
    CFURLMBSPtr ExecutableFile() const;

  private:
    QString InfoString(const QString& key) const;
    QString folder_;
    // Contents/Info.plist's top-level dictionary, read on first use, as a bundle object keeps
    // its information once it has it: the scans ask one bundle for several keys.
    mutable std::optional<QVariantMap> info_;
};

// The path of what `path` stands for on the volume whose root folder is `volume` ("/" for the
// whole file system), with every symbolic link on the way followed: an absolute target from
// the volume's root (as the Mac reads it), a relative one from the link's folder. Names are
// worked as bytes (PathBytes.h). nullopt when `path` is not on the volume, a link leads above
// its root, more than 40 links are met (a loop), or a part of the path is missing.
std::optional<QString> ResolveOnVolume(const QString& path, const QString& volume);

// The file URL of `item`; nullptr for nil.
CFURLMBSPtr NewCFURLMBSFile(const FolderItemPtr& item);
// A bundle for an existing folder; nullptr for nil, a file or a missing item.
CFBundleMBSPtr CreateBundleMBS(const CFURLMBSPtr& url);
CFBundleMBSPtr CreateBundleMBS(const FolderItemPtr& item);

}  // namespace rb
