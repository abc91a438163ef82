#pragma once

#include <sys/stat.h>

#include <QString>
#include <deque>
#include <memory>

#include "platform/base/FolderItem.h"
#include "platform/base/ProcessRunner.h"

namespace rb {

// The `file` tool's description of `item`, as `file -b -- <path>` prints it: the path is
// one argument of its own, so it neither shows in the output nor is read as an option or
// as shell text. The bytes are taken one for one (ASCII text as it is). Empty when the tool
// is missing or cannot be started.
QString FileToolOutput(const FolderItem& item);

// Runs of `file` started before their description is needed, so that whoever judges one item
// per timer tick finds it ready instead of waiting for the tool. A run's description is used
// only while the examined file is the same one, unchanged since the run started (device,
// inode, size and times); otherwise the tool runs again. Main thread only.
class FileToolRuns {
  public:
    // Starts `file` on `item` in the background unless a run for it is pending. At most
    // kMaxPending runs wait for their item; the oldest is stopped to make room.
    void Start(const FolderItem& item);
    // FileToolOutput(item), from the pending run for it when it is still valid.
    QString Output(const FolderItem& item);
    // Stops every pending run.
    void Clear() { pending_.clear(); }

    static constexpr size_t kMaxPending = 8;

  private:
    struct Run {
        QString path;
        bool statted = false;
        struct stat status {};
        std::unique_ptr<RunningProcess> process;
    };
    std::deque<Run> pending_;
};

}  // namespace rb
