#include "platform/os/LaunchServicesMBS.h"

#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/base/Plist.h"
#include "platform/base/SystemInfo.h"

namespace rb {

namespace {

constexpr int kMaxDepth = 4;

// A file or folder by device and inode, so that links and hard links lead to each only once.
using FileId = std::pair<quint64, quint64>;

std::optional<FileId> IdOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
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
    const QString volume = QFileInfo(MacRoot()).canonicalFilePath();
    const QString applications = QDir(MacRoot()).filePath(QStringLiteral("Applications"));
    // Everything followed must resolve inside this folder, itself inside the Mac volume.
    const QString root = QFileInfo(applications).canonicalFilePath();
    if (!Inside(root, volume)) return nullptr;

    QSet<FileId> seen;  // folders, bundles and Info.plist files
    if (!FirstVisit(seen, root)) return nullptr;
    qint64 entries = 0;

    // A bundle counts only when its Info.plist, links resolved, lies inside the root too.
    const auto matches = [&](const QString& bundle) {
        const QString plist =
            QFileInfo(QDir(bundle).filePath(QStringLiteral("Contents/Info.plist")))
                .canonicalFilePath();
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
            QDirIterator it(folder,
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (it.hasNext()) {
                it.next();
                // Every entry costs, files too: a huge tree ends the search unanswered.
                if (++entries > kMaxLaunchServicesEntries) return nullptr;
                const QFileInfo entry = it.fileInfo();
                if (!entry.isDir()) continue;
                if (entry.isSymLink() && !Inside(entry.canonicalFilePath(), root)) continue;
                folders << entry.filePath();
            }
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
