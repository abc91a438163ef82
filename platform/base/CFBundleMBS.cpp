#include "platform/base/CFBundleMBS.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <climits>
#include <vector>

#include "platform/base/PathBytes.h"
#include "platform/base/Plist.h"
#include "platform/base/SystemInfo.h"

namespace rb {

namespace {

// As many as Linux follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// Pushes the parts of `path` so that the first part is taken next.
void PushParts(std::vector<QByteArray>& todo, const QByteArray& path) {
    const QList<QByteArray> parts = path.split('/');
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        if (!it->isEmpty() && *it != ".") todo.push_back(*it);
}

QByteArray Joined(const QByteArray& root, const std::vector<QByteArray>& parts) {
    QByteArray path = root;
    for (const QByteArray& part : parts) path += '/' + part;
    return path.isEmpty() ? QByteArray("/") : path;
}

}  // namespace

std::optional<QString> ResolveOnVolume(const QString& path, const QString& volume) {
    QByteArray root = EncodePath(volume);
    while (root.endsWith('/')) root.chop(1);
    QByteArray bytes = EncodePath(path);
    if (!bytes.startsWith('/')) bytes = EncodePath(QDir::currentPath()) + '/' + bytes;
    if (!root.isEmpty() && bytes != root && !bytes.startsWith(root + '/')) return std::nullopt;

    std::vector<QByteArray> todo;
    PushParts(todo, bytes.mid(root.size()));
    // The parts below the root walked so far: each an existing folder or, last, the file.
    std::vector<QByteArray> done;
    int links = 0;
    while (!todo.empty()) {
        const QByteArray part = std::move(todo.back());
        todo.pop_back();
        if (part == "..") {
            // What is done holds no links, so ".." is its parent folder. Above the file
            // system's root is the root itself; above a volume's is off the volume.
            if (done.empty()) {
                if (root.isEmpty()) continue;
                return std::nullopt;
            }
            done.pop_back();
            continue;
        }
        done.push_back(part);
        const QByteArray here = Joined(root, done);
        struct stat status {};
        if (::lstat(here.constData(), &status) != 0) return std::nullopt;
        if (!S_ISLNK(status.st_mode)) {
            // Only a folder can have parts after it, ".." included.
            if (!todo.empty() && !S_ISDIR(status.st_mode)) return std::nullopt;
            continue;
        }
        if (++links > kMaxLinks) return std::nullopt;
        // The volume says how long a link is; no target is longer than a path may be.
        if (status.st_size > PATH_MAX) return std::nullopt;
        QByteArray target(status.st_size > 0 ? status.st_size + 1 : PATH_MAX, '\0');
        const ssize_t length = ::readlink(here.constData(), target.data(), target.size());
        if (length <= 0 || length >= target.size()) return std::nullopt;
        target.truncate(length);
        done.pop_back();
        if (target.startsWith('/')) done.clear();
        PushParts(todo, target);
    }
    return DecodePath(Joined(root, done));
}

FolderItemPtr CFURLMBS::file() const {
    if (!followLinks_) {
        // A link taken as itself is there when it exists, dangling or not.
        if (!FolderItem(path_, false).Exists()) return nullptr;
        return FolderItem::Make(path_);
    }
    // The volume is the Mac's for items on it, else the whole file system.
    const QString root = MacRoot();
    const bool onMac =
        root == QLatin1String("/") || path_ == root || path_.startsWith(root + QLatin1Char('/'));
    const std::optional<QString> resolved =
        ResolveOnVolume(path_, onMac ? root : QStringLiteral("/"));
    if (!resolved) return nullptr;
    return std::make_shared<FolderItem>(*resolved, false);
}

QString CFBundleMBS::InfoString(const QString& key) const {
    if (!info_) {
        const auto plist =
            ReadPlistFile(QDir(folder_).filePath(QStringLiteral("Contents/Info.plist")));
        info_ = plist && plist->typeId() == QMetaType::QVariantMap ? plist->toMap() : QVariantMap();
    }
    const QVariant value = info_->value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

CFStringMBSPtr CFBundleMBS::Identifier() const {
    const QString id = InfoString(QStringLiteral("CFBundleIdentifier"));
    if (id.isEmpty()) return nullptr;
    return std::make_shared<CFStringMBS>(id);
}

CFURLMBSPtr CFBundleMBS::ExecutableFile() const {
    const QString name = InfoString(QStringLiteral("CFBundleExecutable"));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')))
        return nullptr;
    return std::make_shared<CFURLMBS>(QDir(folder_).filePath(QStringLiteral("Contents/MacOS/")) +
                                      name);
}

CFURLMBSPtr NewCFURLMBSFile(const FolderItemPtr& item) {
    if (!item) return nullptr;
    return std::make_shared<CFURLMBS>(item->NativePath(), item->FollowsLinks());
}

CFBundleMBSPtr CreateBundleMBS(const CFURLMBSPtr& url) {
    if (!url || !FolderItem(url->NativePath(), url->FollowsLinks()).Directory()) return nullptr;
    return std::make_shared<CFBundleMBS>(url->NativePath());
}

CFBundleMBSPtr CreateBundleMBS(const FolderItemPtr& item) {
    return CreateBundleMBS(NewCFURLMBSFile(item));
}

}  // namespace rb
