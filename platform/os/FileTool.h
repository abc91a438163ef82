#pragma once

#include <QString>

#include "platform/base/FolderItem.h"

namespace rb {

// The `file` tool's description of `item`, as `file -b -- <path>` prints it: the path is
// one argument of its own, so it neither shows in the output nor is read as an option or
// as shell text. The bytes are taken one for one (ASCII text as it is). Empty when the tool
// is missing or cannot be started.
QString FileToolOutput(const FolderItem& item);

}  // namespace rb
