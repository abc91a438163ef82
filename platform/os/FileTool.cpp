#include "platform/os/FileTool.h"

#include "platform/base/ProcessRunner.h"

namespace rb {

QString FileToolOutput(const FolderItem& item) {
    const QByteArray output = CurrentProcessRunner().Run(
        QStringLiteral("file"), {QStringLiteral("-b"), QStringLiteral("--"), item.NativePath()});
    return QString::fromLatin1(output);
}

}  // namespace rb
