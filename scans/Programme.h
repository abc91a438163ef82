#pragma once

#include <QString>
#include <memory>
#include <variant>
#include <vector>

#include "platform/base/Dictionary.h"
#include "platform/base/FolderItem.h"
#include "platform/base/VolumeReader.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/SpotlightQuery.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "platform/ui/Yield.h"
#include "scans/ScanWindowParts.h"

// The application scan: lists the installed applications that hold PowerPC code and no
// 32-bit Intel code. Opening it walks the Applications folder and starts a metadata query
// for applications anywhere on the volume; both feed one queue, of which a 10 ms timer
// judges one item per tick. Closing it stops everything and forgets the scan.
class Programme : public rb::Window {
  public:
    // A queued element: what the walk found, or what the query reported.
    using QueueItem = std::variant<rb::FolderItemPtr, rb::SpotlightItemPtr>;

    // Items already taken up by Check in this scan, by URL path. Made by the Open event.
    std::shared_ptr<rb::Dictionary> dic;
    // The queue, worked last in first out.
    std::vector<QueueItem> itemsToCheck;
    qint32 barValue = 0;    // items taken off the queue
    qint32 barMaximum = 0;  // items put on it; barMaximum - barValue are waiting

    // The single instance; made, and so scanning, on first use.
    static Programme* Instance();

    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();

    KELVARO_SCAN_CONTROL_ACCESSORS
    rb::SpotlightQuery* SpotlightQuery1() const { return query_.get(); }
    rb::Timer* Timer1() const { return timer_; }
    RB_CONTROL_ACCESSOR(rb::Canvas, hRAM)

    virtual void List_Change(rb::Listbox& list);
    virtual void SpotlightQuery1_Changed(rb::SpotlightQuery& query,
                                         const std::vector<rb::SpotlightItemPtr>& added,
                                         const std::vector<rb::SpotlightItemPtr>& changed,
                                         const std::vector<rb::SpotlightItemPtr>& removed);
    virtual void RevealButton_Action(rb::PushButton& button);
    virtual void Timer1_Action(rb::Timer& timer);
    virtual bool hRAM_MouseDown(rb::Canvas& canvas, int x, int y);
    virtual void hRAM_MouseUp(rb::Canvas& canvas, int x, int y);

    void AddMenuHandlers() override;
    void Event_Open() override;
    void Event_Close() override;
    virtual bool _FileClose_Action();

    // Judges one item (nil allowed) and lists it when it is a PowerPC application.
    virtual void Check(rb::FolderItemPtr item);
    // Queues the application candidates of `folder`, walking ordinary subfolders while
    // `depth` is below 3; bundles are never entered.
    virtual void CheckFolder(rb::FolderItemPtr folder, qint32 depth);
    // Shows the counters on the bar, writing only what changed.
    virtual void UpdateBar();
    // A diagnostic hook; writes nothing.
    virtual void log(const QString& text);
    // The scan's reader of the volume (its threads held up by a volume that stopped answering).
    const rb::VolumeReader& Reads() const { return reads_; }

  private:
    void Enqueue(QueueItem item);
    void AddRow(const rb::FolderItemPtr& item, const rb::FolderItemPtr& parent,
                const QString& displayName);
    // The bundle's main executable, whose code decides on `item`; nil when there is none,
    // with the reason in `failure` where the check logs one.
    static rb::FolderItemPtr ExecutableOf(const rb::FolderItemPtr& item, QString* failure);
    // Starts the tool on the items the next ticks take, so that a tick need not wait for it.
    void StartNextRuns();
    // The executable the tool will be run on for `element`; nil when its Check will not run
    // the tool. Raises what Check would meet on the same element.
    rb::FolderItemPtr ExecutableToRun(const QueueItem& element);
    // The item an element stands for (a query result's file); nil also when it cannot be read.
    rb::FolderItemPtr ItemOf(const QueueItem& element);
    // Whether `element` can be judged without waiting long for the tool; waits a little.
    bool DescriptionReady(const QueueItem& element);

    // The scan's reads of the volume, so that one that stops answering cannot hold the window.
    rb::VolumeReader reads_{rb::YieldToInput};
    scans::ToolRuns fileRuns_{reads_};

    std::unique_ptr<rb::SpotlightQuery> query_;
    rb::Timer* timer_ = nullptr;  // the window's own
};
