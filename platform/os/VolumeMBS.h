#pragma once

#include <QtGlobal>

#include "platform/base/FolderItem.h"

namespace rb {

// Free space (available to ordinary users) and total size of the volume holding `item`, in
// KB of 1024 bytes. Raise IOException when the volume cannot be read, e.g. for a missing item.
qint64 VolumeFreeSizeKBMBS(const FolderItem& item);
qint64 VolumeSizeKBMBS(const FolderItem& item);

}  // namespace rb
