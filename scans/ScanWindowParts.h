#pragma once

// What the application scan and the extension scan do alike. Each window keeps its own
// handlers and calls these; what differs between the two (the queue's bookkeeping, which
// faults a check drops, the columns) stays in the windows.
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "platform/base/FolderItem.h"
#include "platform/base/RuntimeException.h"
#include "platform/os/FileTool.h"
#include "platform/os/NSWorkspaceMBS.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Window.h"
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
// reads the item a row carries. A refused request or a row without an item shows nothing.
template <class W, class TagOf>
void RevealSelected(W& window, TagOf tagOf) {
    try {
        rb::Listbox* list = window.List();
        if (auto item = tagOf(*list, list->ListIndex()).template value<rb::FolderItemPtr>())
            rb::NSWorkspaceMBS::selectFile(item);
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
