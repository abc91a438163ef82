#include "platform/os/FileTool.h"

#include <QFile>
#include <algorithm>

#include "platform/base/PathBytes.h"
#include "platform/base/Services.h"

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

// The volume an item lies on; items that cannot be looked at share one.
dev_t VolumeOf(bool statted, const struct stat& status) {
    return statted ? status.st_dev : static_cast<dev_t>(-1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

std::chrono::milliseconds FileToolLimit() {
    const int limit = CurrentServices().fileToolLimitMs;
    return limit > 0 ? std::chrono::milliseconds(limit) : std::chrono::seconds(3);
}

QString FileToolOutput(const FolderItem& item) {
    const auto deadline = std::chrono::steady_clock::now() + FileToolLimit();
    // Dropping the handle of a run past its limit stops it.
    return QString::fromLatin1(CurrentProcessRunner()
                                   .Start(kTool, Arguments({item.NativePath()}))
                                   ->WaitUntil(deadline)
                                   .value_or(QByteArray()));
}

void FileToolRuns::Start(const std::vector<FolderItem>& items) {
    // Runs whose items have all been taken or dropped are done with.
    std::erase_if(runs_, [this](const std::shared_ptr<Run>& run) {
        if (run.use_count() != 1) return false;
        if (!run->ended) GiveUp(*run);
        return true;
    });
    QStringList paths;
    std::vector<Entry> entries;
    std::vector<dev_t> volumes;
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
        const dev_t volume = VolumeOf(entry.statted, entry.status);
        if (Refused(volume)) continue;
        if (std::find(volumes.begin(), volumes.end(), volume) == volumes.end())
            volumes.push_back(volume);
        entry.line = static_cast<int>(entries.size());
        entries.push_back(std::move(entry));
        paths << path;
    }
    // Without room, each item gets a run of its own once it is asked for.
    if (entries.empty() || !Room(volumes)) return;
    if (runs_.size() >= kMaxRuns) {
        const std::shared_ptr<Run> oldest = runs_.front();
        runs_.pop_front();
        std::erase_if(pending_, [&](const Entry& e) { return e.run == oldest; });
        if (!oldest->ended) GiveUp(*oldest);
    }
    auto run = std::make_shared<Run>();
    run->paths = static_cast<int>(entries.size());
    run->volumes = std::move(volumes);
    run->deadline = Clock::now() + FileToolLimit();
    run->process = CurrentProcessRunner().Start(kTool, Arguments(paths));
    runs_.push_back(run);
    for (Entry& entry : entries) {
        entry.run = run;
        pending_.push_back(std::move(entry));
    }
}

void FileToolRuns::Await(Run& run, Clock::time_point until) {
    if (run.ended) return;
    std::optional<QByteArray> output = run.process->WaitUntil(std::min(until, run.deadline));
    if (!output) {
        // Stopped now and never waited for again; its items are described by nothing.
        if (Clock::now() >= run.deadline) GiveUp(run);
        return;
    }
    run.process.reset();
    run.ended = true;
    if (run.alone) {
        run.output = std::move(*output);
        return;
    }
    // One line for each path, each ended by a newline; anything else (a warning of the
    // tool's, a run cut short) and no line can be trusted to be its path's.
    QList<QByteArray> lines = output->split('\n');
    if (lines.size() == run.paths + 1 && lines.last().isEmpty()) {
        lines.removeLast();
        run.lines = std::move(lines);
    }
}

void FileToolRuns::GiveUp(Run& run) {
    run.process.reset();
    run.ended = run.givenUp = true;
    for (const dev_t volume : run.volumes) ++givenUp_[volume];
}

bool FileToolRuns::Refused(dev_t volume) const {
    const auto it = givenUp_.find(volume);
    return it != givenUp_.end() && it->second >= kMaxStuck;
}

bool FileToolRuns::RefusedFor(const FolderItem& item) const {
    struct stat status {};
    return Refused(VolumeOf(StatusOf(item.NativePath(), &status), status));
}

std::vector<FileToolRuns::Run*> FileToolRuns::Going() {
    std::vector<Run*> going;
    const auto note = [&](Run* run) {
        if (std::find(going.begin(), going.end(), run) != going.end()) return;
        Await(*run, Clock::now());
        if (!run->ended) going.push_back(run);
    };
    for (const std::shared_ptr<Run>& run : runs_) note(run.get());
    for (const Entry& entry : pending_) note(entry.run.get());
    return going;
}

bool FileToolRuns::Room(const std::vector<dev_t>& volumes) {
    const std::vector<Run*> going = Going();
    return std::all_of(volumes.begin(), volumes.end(), [&](dev_t volume) {
        const auto on = [&](const Run* run) {
            return std::find(run->volumes.begin(), run->volumes.end(), volume) !=
                   run->volumes.end();
        };
        const auto it = givenUp_.find(volume);
        const int given = it == givenUp_.end() ? 0 : it->second;
        return given + std::count_if(going.begin(), going.end(), on) < kMaxStuck;
    });
}

void FileToolRuns::AwaitOneOn(dev_t volume, Clock::time_point until) {
    for (Run* run : Going()) {
        if (std::find(run->volumes.begin(), run->volumes.end(), volume) == run->volumes.end())
            continue;
        Await(*run, until);
        return;
    }
}

FileToolRuns::Entry* FileToolRuns::Find(const QString& path) {
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Entry& e) { return e.path == path; });
    return it == pending_.end() ? nullptr : &*it;
}

FileToolRuns::Entry* FileToolRuns::StartAlone(const FolderItem& item) {
    Entry entry;
    entry.path = item.NativePath();
    entry.statted = StatusOf(entry.path, &entry.status);
    const dev_t volume = VolumeOf(entry.statted, entry.status);
    if (Refused(volume) || !Room({volume})) return nullptr;
    std::erase_if(pending_, [&](const Entry& e) { return e.path == entry.path; });
    // Not counted among the runs ahead: only the item a caller waits for has one.
    entry.run = std::make_shared<Run>();
    entry.run->paths = 1;
    entry.run->volumes = {volume};
    entry.run->alone = true;
    entry.run->deadline = Clock::now() + FileToolLimit();
    entry.run->process = CurrentProcessRunner().Start(kTool, Arguments({entry.path}));
    pending_.push_back(std::move(entry));
    return &pending_.back();
}

QString FileToolRuns::RunAlone(const FolderItem& item) {
    const Clock::time_point until = Clock::now() + FileToolLimit();
    Entry* entry = StartAlone(item);
    while (entry == nullptr) {
        struct stat status {};
        const dev_t volume = VolumeOf(StatusOf(item.NativePath(), &status), status);
        if (Refused(volume) || Clock::now() >= until) return QString();
        // Every run ends by its deadline, so room comes.
        AwaitOneOn(volume, until);
        entry = StartAlone(item);
    }
    const std::shared_ptr<Run> run = entry->run;
    std::erase_if(pending_, [&](const Entry& e) { return e.run == run; });
    Await(*run, run->deadline);
    return QString::fromLatin1(run->output);
}

bool FileToolRuns::Ready(const FolderItem& item, std::chrono::milliseconds patience) {
    const Clock::time_point until = Clock::now() + patience;
    Entry* entry = Find(item.NativePath());
    if (entry == nullptr) entry = StartAlone(item);
    // No run may start: the volume is refused (nothing to wait for) or others must end first.
    if (entry == nullptr) return RefusedFor(item);
    Await(*entry->run, until);
    const Run& run = *entry->run;
    if (!run.ended) return false;
    // A run for this item alone that was given up was held up by this very item.
    if (run.alone || entry->line < run.lines.size() || (run.givenUp && run.paths == 1)) return true;
    // Given up for another of its items, or lines of no sure owner: this one is run alone.
    Entry* alone = StartAlone(item);
    if (alone == nullptr) return RefusedFor(item);
    Await(*alone->run, until);
    return alone->run->ended;
}

QString FileToolRuns::Output(const FolderItem& item) {
    const QString path = item.NativePath();
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Entry& e) { return e.path == path; });
    if (it == pending_.end()) return RunAlone(item);
    const Entry entry = std::move(*it);
    pending_.erase(it);
    struct stat now {};
    if (!entry.statted || !StatusOf(path, &now) || !SameFile(entry.status, now))
        return RunAlone(item);
    Run& run = *entry.run;
    Await(run, run.deadline);
    if (run.givenUp && run.paths == 1) return QString();
    if (run.alone) return QString::fromLatin1(run.output);
    if (entry.line >= run.lines.size()) return RunAlone(item);
    return QString::fromLatin1(run.lines[entry.line] + '\n');
}

void FileToolRuns::Clear() {
    pending_.clear();
    runs_.clear();
}

}  // namespace rb
