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
    const QByteArray native = EncodePath(path);
    WillReadVolume(native);
    return ::lstat(native.constData(), status) == 0;
}

// The volume an item lies on (from its Status); items that cannot be looked at share one.
dev_t VolumeOf(const auto& look) {
    return look.statted ? look.status.st_dev : static_cast<dev_t>(-1);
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

std::optional<FileToolRuns::Status> FileToolRuns::Look(const QString& path) {
    const auto look = [path] {
        Status status;
        status.statted = StatusOf(path, &status.status);
        return status;
    };
    if (reads_ == nullptr) return look();
    return (*reads_)(path, look);
}

void FileToolRuns::Start(const std::vector<FolderItem>& items) {
    // Runs whose items have all been taken or dropped are done with.
    std::erase_if(runs_, [this](const std::shared_ptr<Run>& run) {
        if (run.use_count() != 1) return false;
        if (!run->ended) GiveUp(*run);
        return true;
    });
    // Each file is looked at before the start, so that any later change shows. The looks may
    // let input through, which may start or clear runs: the plan is made after them.
    const int clears = clears_;
    std::vector<std::pair<QString, Status>> looked;
    for (const FolderItem& item : items) {
        const QString path = item.NativePath();
        if (Find(path) != nullptr || std::any_of(looked.begin(), looked.end(),
                                                 [&](const auto& l) { return l.first == path; }))
            continue;
        const std::optional<Status> status = Look(path);
        if (clears != clears_) return;
        if (status) looked.emplace_back(path, *status);  // else described by nothing
    }
    QStringList paths;
    std::vector<Entry> entries;
    std::vector<dev_t> volumes;
    for (const auto& [path, status] : looked) {
        if (Find(path) != nullptr) continue;
        Entry entry;
        entry.path = path;
        entry.look = status;
        const dev_t volume = VolumeOf(entry.look);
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

void FileToolRuns::Await(const std::shared_ptr<Run>& run, Clock::time_point until) {
    const Clock::time_point end = std::min(until, run->deadline);
    const int clears = clears_;
    std::optional<QByteArray> output;
    // Also given up, or stopped to make room, while `waiting_` ran.
    while (!run->ended) {
        const Clock::time_point slice =
            waiting_ ? std::min(end, Clock::now() + kVolumeWaitSlice) : end;
        output = run->process->WaitUntil(slice);
        if (output) break;
        if (Clock::now() >= end) {
            // Stopped now and never waited for again; its items are described by nothing.
            if (Clock::now() >= run->deadline) GiveUp(*run);
            return;
        }
        waiting_();
        if (clears != clears_) return;  // whoever waited is done with it
    }
    if (!output) return;
    run->process.reset();
    run->ended = true;
    if (run->alone) {
        run->output = std::move(*output);
        return;
    }
    // One line for each path, each ended by a newline; anything else (a warning of the
    // tool's, a run cut short) and no line can be trusted to be its path's.
    QList<QByteArray> lines = output->split('\n');
    if (lines.size() == run->paths + 1 && lines.last().isEmpty()) {
        lines.removeLast();
        run->lines = std::move(lines);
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

std::vector<std::shared_ptr<FileToolRuns::Run>> FileToolRuns::Going() {
    std::vector<std::shared_ptr<Run>> going;
    const auto note = [&](const std::shared_ptr<Run>& run) {
        if (std::find(going.begin(), going.end(), run) != going.end()) return;
        Await(run, Clock::now());  // does not wait, so lets nothing run
        if (!run->ended) going.push_back(run);
    };
    for (const std::shared_ptr<Run>& run : runs_) note(run);
    for (const Entry& entry : pending_) note(entry.run);
    return going;
}

bool FileToolRuns::Room(const std::vector<dev_t>& volumes) {
    const std::vector<std::shared_ptr<Run>> going = Going();
    return std::all_of(volumes.begin(), volumes.end(), [&](dev_t volume) {
        const auto on = [&](const std::shared_ptr<Run>& run) {
            return std::find(run->volumes.begin(), run->volumes.end(), volume) !=
                   run->volumes.end();
        };
        const auto it = givenUp_.find(volume);
        const int given = it == givenUp_.end() ? 0 : it->second;
        return given + std::count_if(going.begin(), going.end(), on) < kMaxStuck;
    });
}

void FileToolRuns::AwaitOneOn(dev_t volume, Clock::time_point until) {
    for (const std::shared_ptr<Run>& run : Going()) {
        if (std::find(run->volumes.begin(), run->volumes.end(), volume) == run->volumes.end())
            continue;
        Await(run, until);
        return;
    }
}

FileToolRuns::Entry* FileToolRuns::Find(const QString& path) {
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Entry& e) { return e.path == path; });
    return it == pending_.end() ? nullptr : &*it;
}

FileToolRuns::Alone FileToolRuns::StartAlone(const FolderItem& item) {
    Alone alone;
    const QString path = item.NativePath();
    const std::optional<Status> status = Look(path);
    if (!status) return alone;
    alone.volume = VolumeOf(*status);
    if (Refused(alone.volume)) return alone;
    if (!Room({alone.volume})) {
        alone.started = Started::NoRoom;
        return alone;
    }
    std::erase_if(pending_, [&](const Entry& e) { return e.path == path; });
    Entry entry;
    entry.path = path;
    entry.look = *status;
    // Not counted among the runs ahead: only the item a caller waits for has one.
    entry.run = std::make_shared<Run>();
    entry.run->paths = 1;
    entry.run->volumes = {alone.volume};
    entry.run->alone = true;
    entry.run->deadline = Clock::now() + FileToolLimit();
    entry.run->process = CurrentProcessRunner().Start(kTool, Arguments({path}));
    alone.started = Started::Run;
    alone.run = entry.run;
    pending_.push_back(std::move(entry));
    return alone;
}

QString FileToolRuns::RunAlone(const FolderItem& item) {
    const Clock::time_point until = Clock::now() + FileToolLimit();
    const int clears = clears_;
    Alone alone = StartAlone(item);
    while (alone.started == Started::NoRoom) {
        if (clears != clears_ || Clock::now() >= until) return QString();
        // Every run ends by its deadline, so room comes.
        AwaitOneOn(alone.volume, until);
        alone = StartAlone(item);
    }
    if (alone.started == Started::Nothing || clears != clears_) return QString();
    const std::shared_ptr<Run> run = alone.run;
    std::erase_if(pending_, [&](const Entry& e) { return e.run == run; });
    Await(run, run->deadline);
    return QString::fromLatin1(run->output);
}

bool FileToolRuns::Ready(const FolderItem& item, std::chrono::milliseconds patience) {
    const Clock::time_point until = Clock::now() + patience;
    std::shared_ptr<Run> run;
    int line = 0;
    if (const Entry* entry = Find(item.NativePath())) {
        run = entry->run;
        line = entry->line;
    } else {
        const Alone alone = StartAlone(item);
        // No run may start: the item is described by nothing, or others must end first.
        if (alone.started != Started::Run) return alone.started == Started::Nothing;
        run = alone.run;
    }
    Await(run, until);
    if (!run->ended) return false;
    // A run for this item alone that was given up was held up by this very item.
    if (run->alone || line < run->lines.size() || (run->givenUp && run->paths == 1)) return true;
    // Given up for another of its items, or lines of no sure owner: this one is run alone.
    const Alone alone = StartAlone(item);
    if (alone.started != Started::Run) return alone.started == Started::Nothing;
    Await(alone.run, until);
    return alone.run->ended;
}

QString FileToolRuns::Output(const FolderItem& item) {
    const QString path = item.NativePath();
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Entry& e) { return e.path == path; });
    if (it == pending_.end()) return RunAlone(item);
    const Entry entry = std::move(*it);
    pending_.erase(it);
    const std::optional<Status> now = Look(path);
    if (!now) return QString();  // the look did not return: described by nothing
    if (!entry.look.statted || !now->statted || !SameFile(entry.look.status, now->status))
        return RunAlone(item);
    const std::shared_ptr<Run> run = entry.run;
    Await(run, run->deadline);
    // Not ended: cleared while it was waited for.
    if (!run->ended || (run->givenUp && run->paths == 1)) return QString();
    if (run->alone) return QString::fromLatin1(run->output);
    if (entry.line >= run->lines.size()) return RunAlone(item);
    return QString::fromLatin1(run->lines[entry.line] + '\n');
}

void FileToolRuns::Clear() {
    ++clears_;
    pending_.clear();
    runs_.clear();
}

}  // namespace rb
