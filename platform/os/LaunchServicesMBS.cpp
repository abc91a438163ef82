#include "platform/os/LaunchServicesMBS.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "platform/base/Plist.h"
#include "platform/base/SystemInfo.h"

namespace rb {

namespace {

constexpr int kMaxDepth = 4;

bool Inside(const QString& canonicalPath, const QString& canonicalRoot) {
    return canonicalPath == canonicalRoot ||
           canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

}  // namespace

FolderItemPtr LaunchServicesFindApplicationForInfoMBS(const QString& /*creator*/,
                                                      const QString& bundleID,
                                                      const QString& /*name*/) {
    if (bundleID.isEmpty()) return nullptr;
    const QString applications = QDir(MacRoot()).filePath(QStringLiteral("Applications"));
    const QString root = QFileInfo(applications).canonicalFilePath();
    if (root.isEmpty()) return nullptr;

    // Breadth first, so /Applications/X.app wins over a copy in a subfolder.
    QStringList level{applications};
    for (int depth = 1; depth <= kMaxDepth && !level.isEmpty(); ++depth) {
        QStringList next;
        for (const QString& folder : level) {
            const QFileInfoList entries = QDir(folder).entryInfoList(
                QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
            for (const QFileInfo& entry : entries) {
                // A link may point anywhere; only targets inside the tree count.
                if (entry.isSymLink() && !Inside(entry.canonicalFilePath(), root)) continue;
                if (!entry.fileName().endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) {
                    next << entry.filePath();
                    continue;
                }
                const QString plist =
                    QDir(entry.filePath()).filePath(QStringLiteral("Contents/Info.plist"));
                if (PlistString(plist, QStringLiteral("CFBundleIdentifier"))
                        .compare(bundleID, Qt::CaseInsensitive) == 0)
                    return FolderItem::Make(entry.filePath());
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

}  // namespace rb
