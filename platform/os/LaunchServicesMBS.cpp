#include "platform/os/LaunchServicesMBS.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/base/PathBytes.h"
#include "platform/base/Plist.h"
#include "platform/base/SystemInfo.h"

namespace rb {

namespace {

constexpr int kMaxDepth = 4;

// A file or folder by device and inode, so that links and hard links lead to each only once.
using FileId = std::pair<quint64, quint64>;

std::optional<FileId> IdOf(const QString& path) {
    struct stat st {};
    if (::stat(EncodePath(path).constData(), &st) != 0) return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

// `path` with every link resolved; empty when it cannot be.
QString Canonical(const QString& path) {
    char* resolved = ::realpath(EncodePath(path).constData(), nullptr);
    if (resolved == nullptr) return {};
    const QString canonical = DecodePath(QByteArray(resolved));
    std::free(resolved);
    return canonical;
}

bool Inside(const QString& canonicalPath, const QString& canonicalRoot) {
    if (canonicalPath.isEmpty()) return false;
    if (canonicalRoot == QLatin1String("/")) return true;
    return canonicalPath == canonicalRoot ||
           canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

// Marks `path` as seen; false when it was seen before or cannot be identified.
bool FirstVisit(QSet<FileId>& seen, const QString& path) {
    const auto id = IdOf(path);
    if (!id || seen.contains(*id)) return false;
    seen.insert(*id);
    return true;
}

}  // namespace

FolderItemPtr LaunchServicesFindApplicationForInfoMBS(const QString& /*creator*/,
                                                      const QString& bundleID,
                                                      const QString& /*name*/) {
    if (bundleID.isEmpty()) return nullptr;
    const QString volume = Canonical(MacRoot());
    const QString applications = JoinPath(MacRoot(), QStringLiteral("Applications"));
    // Everything followed must resolve inside this folder, itself inside the Mac volume.
    const QString root = Canonical(applications);
    if (!Inside(root, volume)) return nullptr;

    QSet<FileId> seen;  // folders, bundles and Info.plist files
    if (!FirstVisit(seen, root)) return nullptr;
    qint64 entries = 0;

    // A bundle counts only when its Info.plist, links resolved, lies inside the root too.
    const auto matches = [&](const QString& bundle) {
        const QString plist = Canonical(JoinPath(bundle, QStringLiteral("Contents/Info.plist")));
        if (!Inside(plist, root) || !FirstVisit(seen, plist)) return false;
        return PlistString(plist, QStringLiteral("CFBundleIdentifier"))
                   .compare(bundleID, Qt::CaseInsensitive) == 0;
    };

    // Breadth first, so /Applications/X.app wins over a copy in a subfolder.
    QStringList level{applications};
    for (int depth = 1; depth <= kMaxDepth && !level.isEmpty(); ++depth) {
        QStringList next;
        for (const QString& folder : level) {
            QStringList folders;
            DIR* dir = ::opendir(EncodePath(folder).constData());
            if (dir == nullptr) continue;
            while (const dirent* entry = ::readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (name == "." || name == "..") continue;
                // Every entry costs, files too: a huge tree ends the search unanswered.
                if (++entries > kMaxLaunchServicesEntries) {
                    ::closedir(dir);
                    return nullptr;
                }
                const QString path = JoinPath(folder, DecodePath(name));
                const QByteArray native = EncodePath(path);
                struct stat st {};
                if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
                struct stat link {};
                if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode) &&
                    !Inside(Canonical(path), root))
                    continue;
                folders << path;
            }
            ::closedir(dir);
            std::sort(folders.begin(), folders.end());  // one folder: in name order
            for (const QString& path : std::as_const(folders)) {
                if (!FirstVisit(seen, path)) continue;
                if (!path.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) {
                    next << path;
                } else if (matches(path)) {
                    return FolderItem::Make(path);
                }
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

}  // namespace rb
