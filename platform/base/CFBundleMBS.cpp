#include "platform/base/CFBundleMBS.h"

#include <QDir>

#include "platform/base/Plist.h"

namespace rb {

FolderItemPtr CFURLMBS::file() const {
    // A link counts as there when it exists itself, as a dangling one does.
    if (!FolderItem(path_, false).Exists()) return nullptr;
    return FolderItem::Make(path_);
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
