#pragma once

#include <sys/stat.h>

#include <QString>
#include <deque>
#include <memory>
#include <vector>

#include "platform/base/FolderItem.h"
#include "platform/base/ProcessRunner.h"

namespace rb {

// The `file` tool's description of `item`, as `file -b -- <path>` prints it: the path is
// one argument of its own, so it neither shows in the output nor is read as an option or
// as shell text. The bytes are taken one for one (ASCII text as it is). Empty when the tool
// is missing or cannot be started.
QString FileToolOutput(const FolderItem& item);

// Runs of `file` started before their descriptions are needed, so that whoever judges one item
// per timer tick finds its description ready instead of waiting for the tool. One run describes
// several items (the tool prints one line for each path it is given), which costs a fraction
// of a run for each. A description is used only while the examined file is the same one,
// unchanged since its run started (device, inode, size and times); otherwise, and when a run's
// lines cannot be matched to its paths, the tool runs again for that item alone. Main thread
// only.
class FileToolRuns {
  public:
    // Starts one run of `file` in the background for those of `items` that have no pending
    // run. At most kMaxRuns runs are pending; the oldest is stopped to make room.
    void Start(const std::vector<FolderItem>& items);
    // FileToolOutput(item), from the pending run for it when it is still valid.
    QString Output(const FolderItem& item);
    // Stops every pending run.
    void Clear();

    static constexpr size_t kMaxRuns = 3;

  private:
    struct Run {
        std::unique_ptr<RunningProcess> process;
        int paths = 0;
        bool read = false;
        QList<QByteArray> lines;  // one per path, when the output matched
    };
    struct Entry {
        QString path;
        bool statted = false;
        struct stat status {};
        std::shared_ptr<Run> run;
        int line = 0;
    };
    std::deque<Entry> pending_;
    std::deque<std::shared_ptr<Run>> runs_;
};

}  // namespace rb
