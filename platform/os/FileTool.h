#pragma once

#include <sys/stat.h>

#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/FolderItem.h"
#include "platform/base/ProcessRunner.h"
#include "platform/base/VolumeReader.h"

namespace rb {

// The `file` tool's description of `item`, as `file -b -- <path>` prints it: the path is
// one argument of its own, so it neither shows in the output nor is read as an option or
// as shell text. The bytes are taken one for one (ASCII text as it is). Empty when the tool
// is missing, cannot be started or has not ended within FileToolLimit().
QString FileToolOutput(const FolderItem& item);

// How long one run of `file` may take (Services::fileToolLimitMs, else 3 s). A run still going
// then (its file lies on a volume whose reads never return) is stopped and given up, and what
// it was to describe counts as described by nothing.
std::chrono::milliseconds FileToolLimit();

// Runs of `file` started before their descriptions are needed, so that whoever judges one item
// per timer tick finds its description ready instead of waiting for the tool. One run describes
// several items (the tool prints one line for each path it is given), which costs a fraction
// of a run for each. A description is used only while the examined file is the same one,
// unchanged since its run started (device, inode, size and times); otherwise, and when a run's
// lines cannot be matched to its paths or the run was given up, the tool runs again for that
// item alone. No wait lasts longer than FileToolLimit(); Ready lets a caller wait less. Main
// thread only.
//
// Given a reader, the files are looked at by it, and a wait for the tool calls `waiting` every
// few milliseconds: a file whose look does not return counts as described by nothing, without
// starting anything. `waiting` may start or clear runs of this object. Without a reader, files
// are looked at, and the tool waited for, on the calling thread.
//
// A run given up may leave a process behind that the kernel cannot end (its read never
// returns). So that such a volume cannot use up the user's processes, at most kMaxStuck runs
// touching one volume (device) are given up or still going at any time; once kMaxStuck were
// given up, no run is started for that volume any more and each of its items is described by
// nothing.
class FileToolRuns {
  public:
    FileToolRuns() = default;
    FileToolRuns(VolumeReader& reads, std::function<void()> waiting)
        : reads_(&reads), waiting_(std::move(waiting)) {}
    FileToolRuns(const FileToolRuns&) = delete;
    FileToolRuns& operator=(const FileToolRuns&) = delete;

    // Starts one run of `file` in the background for those of `items` that have no pending
    // run. At most kMaxRuns runs are pending; the oldest is stopped to make room.
    void Start(const std::vector<FolderItem>& items);
    // Whether Output(item) can answer without waiting for the tool, waiting up to `patience`
    // for that: the item's run has ended or was given up. An item that no run can describe
    // (none started for it, or its run was given up or printed lines that cannot be matched to
    // its paths) gets a run of its own, started here once its volume has room (not ready
    // until then). An item of a volume that gets no more runs, or whose look did not return,
    // is ready at once.
    bool Ready(const FolderItem& item, std::chrono::milliseconds patience);
    // FileToolOutput(item), from the pending run for it when it is still valid.
    QString Output(const FolderItem& item);
    // Stops every pending run.
    void Clear();

    static constexpr size_t kMaxRuns = 3;
    static constexpr int kMaxStuck = 4;

  private:
    using Clock = std::chrono::steady_clock;
    struct Run {
        std::unique_ptr<RunningProcess> process;  // until it ended or was given up
        Clock::time_point deadline;
        int paths = 0;
        std::vector<dev_t> volumes;  // of its items
        bool alone = false;  // for one item, described by the whole output as FileToolOutput
        bool ended = false;
        bool givenUp = false;     // stopped before its end (its deadline, or to make room)
        QByteArray output;        // of a run alone
        QList<QByteArray> lines;  // one per path, when the output matched
    };
    // What a look at a file found: whether it is there, and what it is.
    struct Status {
        bool statted = false;
        struct stat status {};
    };
    struct Entry {
        QString path;
        Status look;
        std::shared_ptr<Run> run;
        int line = 0;
    };
    // A look at `path`; nothing when it did not return (or the reader can start no more).
    std::optional<Status> Look(const QString& path);
    // Waits for `run` until `until` or its deadline, whichever comes first, and gives it up
    // at its deadline. Calls `waiting_` meanwhile.
    void Await(const std::shared_ptr<Run>& run, Clock::time_point until);
    // Stops `run` before its end; it counts against its volumes.
    void GiveUp(Run& run);
    // Whether no more runs are started for `volume`.
    bool Refused(dev_t volume) const;
    // Whether a run for items on `volumes` may start now.
    bool Room(const std::vector<dev_t>& volumes);
    // Waits until `until` for one run on `volume` that is still going.
    void AwaitOneOn(dev_t volume, Clock::time_point until);
    // The runs still going (looked at without waiting), each once.
    std::vector<std::shared_ptr<Run>> Going();
    // The pending entry for `path`, or nullptr.
    Entry* Find(const QString& path);
    // What StartAlone did: started a run, found no room on the volume now, or found the item
    // described by nothing (its volume refused, or its look did not return).
    enum class Started { Run, NoRoom, Nothing };
    struct Alone {
        Started started = Started::Nothing;
        std::shared_ptr<Run> run;  // on Run
        dev_t volume = 0;          // of the item, when it could be looked at
    };
    // Runs the tool for `item` alone, in place of any pending entry of it. Unless it started
    // one, nothing changed.
    Alone StartAlone(const FolderItem& item);
    // What a run for `item` alone says, waiting for it; nothing when its volume is refused.
    QString RunAlone(const FolderItem& item);

    VolumeReader* reads_ = nullptr;
    std::function<void()> waiting_;
    int clears_ = 0;                // Clear calls so far: a wait that sees it change stops
    std::map<dev_t, int> givenUp_;  // runs given up, by volume
    std::deque<Entry> pending_;
    std::deque<std::shared_ptr<Run>> runs_;
};

}  // namespace rb
