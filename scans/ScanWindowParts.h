#pragma once

// What the application scan and the extension scan do alike. Each window keeps its own
// handlers and calls these; what differs between the two (the queue's bookkeeping, which
// faults a check drops, the columns) stays in the windows.
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/FolderItem.h"
#include "platform/base/RuntimeException.h"
#include "platform/base/VolumeReader.h"
#include "platform/os/FileTool.h"
#include "platform/os/NSWorkspaceMBS.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Window.h"
#include "platform/ui/Yield.h"
#include "scans/RunsAhead.h"
#include "shell/Canvases.h"

class InfoWindow;

// The controls both windows have, under the same names and classes.
#define KELVARO_SCAN_CONTROL_ACCESSORS                \
    RB_CONTROL_ACCESSOR(SchriftKVCanvas, Canvas2)     \
    RB_CONTROL_ACCESSOR(rb::Listbox, List)            \
    RB_CONTROL_ACCESSOR(rb::Label, InfoLabel)         \
    RB_CONTROL_ACCESSOR(rb::Label, StaticText1)       \
    RB_CONTROL_ACCESSOR(rb::PushButton, RevealButton) \
    RB_CONTROL_ACCESSOR(rb::ProgressBar, bar)         \
    RB_CONTROL_ACCESSOR(BrisantheCanvas, Canvas1)     \
    RB_CONTROL_ACCESSOR(rb::Label, StaticText2)

namespace scans {

// Text comparison as everywhere in the program: letter case does not count.
bool SameText(const QString& a, const char* b);

// The number of entries of `folder` (FolderItem::Count), listed by `reads`, so that a large
// or stuck folder does not hold up the window; 0 when the listing does not come back in time.
// `folder` then numbers its entries as that listing found them (TrueItem).
int CountEntries(rb::VolumeReader& reads, rb::FolderItem& folder);

// What a walk reads of each entry of a folder (`readOne(entry)`), read by `reads` a batch of
// entries at a time ahead of the walk, so that a large folder costs one hand-over per batch and
// not per entry. An entry whose reads do not return gives nothing, and the next batch begins
// after it. Entries are asked for in order.
template <class Facts>
class EntriesAhead {
  public:
    using ReadOne = std::function<Facts(const rb::FolderItem&)>;
    static constexpr int kBatch = 256;

    // `folder` as CountEntries left it, with `count` entries.
    EntriesAhead(rb::VolumeReader& reads, const rb::FolderItem& folder, int count, ReadOne readOne)
        : reads_(reads), folder_(folder), count_(count), readOne_(std::move(readOne)) {}

    // The facts of the entry at 1-based `index`; nullopt when it cannot be read or is nil.
    std::optional<Facts> At(int index) {
        if (index < first_ || index >= first_ + static_cast<int>(read_.size())) Fetch(index);
        return read_[static_cast<std::size_t>(index - first_)];
    }

  private:
    struct Batch {
        std::mutex mutex;
        std::vector<std::optional<Facts>> facts;
    };
    void Fetch(int from) {
        auto batch = std::make_shared<Batch>();
        const int to = std::min(count_, from + kBatch - 1);
        const bool whole = reads_([folder = folder_, from, to, readOne = readOne_, batch] {
                               for (int i = from; i <= to; ++i) {
                                   std::optional<Facts> facts;
                                   if (rb::FolderItemPtr entry = folder.TrueItem(i))
                                       facts = readOne(*entry);
                                   const std::lock_guard lock(batch->mutex);
                                   batch->facts.push_back(std::move(facts));
                                   rb::VolumeReadProgress();
                               }
                               return true;
                           }).has_value();
        first_ = from;
        const std::lock_guard lock(batch->mutex);
        read_ = batch->facts;
        // Given up: the entry it was held up at gives nothing.
        if (!whole || read_.empty()) read_.emplace_back();
    }

    rb::VolumeReader& reads_;
    const rb::FolderItem folder_;
    const int count_;
    const ReadOne readOne_;
    int first_ = 0;
    std::vector<std::optional<Facts>> read_;
};

// A copy of the elements the next ticks take (the end of the queue, kRunBatch of them).
template <class T>
std::vector<T> Tail(const std::vector<T>& queue) {
    const std::size_t n = std::min(queue.size(), kRunBatch);
    return std::vector<T>(queue.end() - static_cast<std::ptrdiff_t>(n), queue.end());
}

// The queues are worked last in, first out.
template <class T>
T TakeLast(std::vector<T>& queue) {
    T element = std::move(queue.back());
    queue.pop_back();
    return element;
}

// The `file` tool's runs of one scan: started ahead of the ticks for the next queued elements,
// waited on briefly by the tick that takes one.
class ToolRuns {
  public:
    // The files are looked at by `reads`; waits for the tool let input through.
    explicit ToolRuns(rb::VolumeReader& reads) : runs_(reads, rb::YieldToInput) {}

    // Starts runs for the next elements of `queue` that have none (see StartRunsAhead).
    // `executableOf(element)` is the executable the tool is to read, nil for none; an element
    // whose look-up fails gets no run, as the tick that takes it meets the same fault.
    template <class Queue, class Identity, class ExecutableOf>
    void StartAhead(const Queue& queue, Identity identity, ExecutableOf executableOf) {
        StartRunsAhead(queue, covered_, identity,
                       [&](const std::vector<const typename Queue::value_type*>& elements) {
                           std::vector<rb::FolderItem> executables;
                           for (const auto* element : elements) {
                               try {
                                   if (rb::FolderItemPtr executable = executableOf(*element))
                                       executables.push_back(*executable);
                               } catch (const rb::RuntimeException&) {
                               }
                           }
                           runs_.Start(executables);
                       });
    }

    // Whether the element `executableOf()` looks up can be judged without waiting long for
    // the tool; waits kTickPatience at most. True without executable, and when the look-up
    // fails: the tick meets that fault itself.
    template <class ExecutableOf>
    bool Ready(ExecutableOf executableOf) {
        try {
            rb::FolderItemPtr executable = executableOf();
            return !executable || runs_.Ready(*executable, kTickPatience);
        } catch (const rb::RuntimeException&) {
            return true;
        }
    }

    QString Output(const rb::FolderItem& executable) { return runs_.Output(executable); }
    void Clear() { runs_.Clear(); }

  private:
    rb::FileToolRuns runs_;
    std::vector<const void*> covered_;  // the queued elements runs were started for
};

// List Change: the reveal button is usable exactly while a row is selected.
template <class W>
void RevealFollowsSelection(W& window) {
    window.RevealButton()->SetEnabled(window.List()->ListIndex() >= 0);
}

// Reveal Action: shows the item of the selected row in the file manager; `tagOf(list, row)`
// reads the item a row carries. A refused request or a row without an item shows nothing; nor
// does one whose item `reads` cannot look at in time.
template <class W, class TagOf>
void RevealSelected(W& window, rb::VolumeReader& reads, TagOf tagOf) {
    try {
        rb::Listbox* list = window.List();
        if (auto item = tagOf(*list, list->ListIndex()).template value<rb::FolderItemPtr>())
            rb::NSWorkspaceMBS::selectFile(item, reads);
    } catch (const rb::NSExceptionMBS&) {
    } catch (const rb::RuntimeException&) {
    }
}

// The end of a scan as the user sees it: the bar (nil: none) goes, and over an empty list
// the message that nothing was found appears.
template <class W>
void ShowScanEnd(W& window, rb::ProgressBar* bar) {
    if (bar != nullptr) bar->SetVisible(false);
    if (window.List()->ListCount() == 0) window.InfoLabel()->SetVisible(true);
}

// "?" MouseUp: the explanation window at `page`; where the click ended does not matter.
void ShowExplanation(void (InfoWindow::*page)());

}  // namespace scans
