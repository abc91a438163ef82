#include "platform/os/FileTool.h"

#include <QFile>
#include <algorithm>

#include "platform/base/PathBytes.h"

namespace rb {

namespace {

const QString kTool = QStringLiteral("file");

// The tool prints one line for each path, in order.
QStringList Arguments(const QStringList& paths) {
    return QStringList{QStringLiteral("-b"), QStringLiteral("--")} + paths;
}

// Whether `path` can be looked at, and what it is now; links are not followed, as `file`
// does not follow them either.
bool StatusOf(const QString& path, struct stat* status) {
    return ::lstat(EncodePath(path).constData(), status) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

QString FileToolOutput(const FolderItem& item) {
    return QString::fromLatin1(CurrentProcessRunner().Run(kTool, Arguments({item.NativePath()})));
}

void FileToolRuns::Start(const std::vector<FolderItem>& items) {
    // Runs whose items have all been taken or dropped are done with.
    std::erase_if(runs_, [](const std::shared_ptr<Run>& run) { return run.use_count() == 1; });
    QStringList paths;
    std::vector<Entry> entries;
    for (const FolderItem& item : items) {
        const QString path = item.NativePath();
        const auto pending = [&](const Entry& e) { return e.path == path; };
        if (std::any_of(pending_.begin(), pending_.end(), pending) ||
            std::any_of(entries.begin(), entries.end(), pending))
            continue;
        Entry entry;
        entry.path = path;
        // Looked at before the start, so that any later change shows.
        entry.statted = StatusOf(path, &entry.status);
        entry.line = static_cast<int>(entries.size());
        entries.push_back(std::move(entry));
        paths << path;
    }
    if (entries.empty()) return;
    if (runs_.size() >= kMaxRuns) {
        const std::shared_ptr<Run> oldest = runs_.front();
        runs_.pop_front();
        std::erase_if(pending_, [&](const Entry& e) { return e.run == oldest; });
    }
    auto run = std::make_shared<Run>();
    run->paths = static_cast<int>(entries.size());
    run->process = CurrentProcessRunner().Start(kTool, Arguments(paths));
    runs_.push_back(run);
    for (Entry& entry : entries) {
        entry.run = run;
        pending_.push_back(std::move(entry));
    }
}

QString FileToolRuns::Output(const FolderItem& item) {
    const QString path = item.NativePath();
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Entry& e) { return e.path == path; });
    if (it == pending_.end()) return FileToolOutput(item);
    const Entry entry = std::move(*it);
    pending_.erase(it);
    struct stat now {};
    if (!entry.statted || !StatusOf(path, &now) || !SameFile(entry.status, now))
        return FileToolOutput(item);
    Run& run = *entry.run;
    if (!run.read) {
        run.read = true;
        // One line for each path, each ended by a newline; anything else (a warning of the
        // tool's, a run cut short) and no line can be trusted to be its path's.
        QList<QByteArray> lines = run.process->Wait().split('\n');
        if (lines.size() == run.paths + 1 && lines.last().isEmpty()) {
            lines.removeLast();
            run.lines = std::move(lines);
        }
    }
    if (entry.line >= run.lines.size()) return FileToolOutput(item);
    return QString::fromLatin1(run.lines[entry.line] + '\n');
}

void FileToolRuns::Clear() {
    pending_.clear();
    runs_.clear();
}

}  // namespace rb
