#include "platform/os/FileTool.h"

#include <QFile>
#include <algorithm>

namespace rb {

namespace {

const QString kTool = QStringLiteral("file");

QStringList Arguments(const QString& path) {
    return {QStringLiteral("-b"), QStringLiteral("--"), path};
}

// Whether `path` can be looked at, and what it is now; links are not followed, as `file`
// does not follow them either.
bool StatusOf(const QString& path, struct stat* status) {
    return ::lstat(QFile::encodeName(path).constData(), status) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

QString FileToolOutput(const FolderItem& item) {
    return QString::fromLatin1(CurrentProcessRunner().Run(kTool, Arguments(item.NativePath())));
}

void FileToolRuns::Start(const FolderItem& item) {
    const QString path = item.NativePath();
    if (std::any_of(pending_.begin(), pending_.end(), [&](const Run& r) { return r.path == path; }))
        return;
    if (pending_.size() >= kMaxPending) pending_.pop_front();
    Run run;
    run.path = path;
    // Looked at before the start, so that any later change shows.
    run.statted = StatusOf(path, &run.status);
    run.process = CurrentProcessRunner().Start(kTool, Arguments(path));
    pending_.push_back(std::move(run));
}

QString FileToolRuns::Output(const FolderItem& item) {
    const QString path = item.NativePath();
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Run& r) { return r.path == path; });
    if (it == pending_.end()) return FileToolOutput(item);
    Run run = std::move(*it);
    pending_.erase(it);
    struct stat now {};
    if (!run.statted || !StatusOf(path, &now) || !SameFile(run.status, now))
        return FileToolOutput(item);
    return QString::fromLatin1(run.process->Wait());
}

}  // namespace rb
