/*
 * Both public functions share SizeOf, which asks CurrentSystemInfo() for the volume of the item's
 * native path and throws an IOException naming that path when no size comes back.
 */
#include "platform/os/VolumeMBS.h"

#include "platform/base/RuntimeException.h"
#include "platform/base/SystemInfo.h"

namespace rb {

namespace {

VolumeSizeKB SizeOf(const FolderItem& item) {
    const auto size = CurrentSystemInfo().VolumeSize(item.NativePath());
    if (!size) throw IOException(QStringLiteral("Cannot read the volume of ") + item.NativePath());
    return *size;
}

}  // namespace

qint64 VolumeFreeSizeKBMBS(const FolderItem& item) {
    return SizeOf(item).free;
}

qint64 VolumeSizeKBMBS(const FolderItem& item) {
    return SizeOf(item).total;
}

}  // namespace rb
