#pragma once

#include <memory>
#include <vector>

#include "platform/base/FolderItem.h"
#include "platform/base/VolumeReader.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "platform/ui/Yield.h"
#include "scans/ScanWindowParts.h"

// The extension scan: lists the kernel extensions and plug-in bundles of the system's
// extension folders that are not Apple's own and hold no 64-bit Intel code. Opening it
// queues them; a 10 ms timer checks one per tick, the last queued first.
class SystemExtensionsWindow : public rb::Window {
  public:
    // The work queue: filled by the Open event, emptied from its end by the timer.
    std::vector<rb::FolderItemPtr> itemsToCheck;

    // The single instance; made, and so scanning, on first use.
    static SystemExtensionsWindow* Instance();

    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();

    KELVARO_SCAN_CONTROL_ACCESSORS
    rb::Timer* Timer1() const { return timer_; }
    RB_CONTROL_ACCESSOR(rb::Canvas, hKEXT)

    virtual void List_Change(rb::Listbox& list);
    virtual void RevealButton_Action(rb::PushButton& button);
    virtual void Timer1_Action(rb::Timer& timer);
    virtual bool hKEXT_MouseDown(rb::Canvas& canvas, int x, int y);
    virtual void hKEXT_MouseUp(rb::Canvas& canvas, int x, int y);

    void AddMenuHandlers() override;
    void Event_Open() override;
    void Event_Close() override;
    virtual bool _FileClose_Action();

    // One tick: checks the last queued item, or ends the scan when none is left.
    virtual void CheckNext();
    // Queues the kernel extensions and bundles of `folder` (nil or missing: nothing); a
    // kernel extension with a "Plugins" folder stands for that folder's entries.
    virtual void CheckFolder(rb::FolderItemPtr folder);

    // The scan's reader of the volume (its threads held up by a volume that stopped answering).
    const rb::VolumeReader& Reads() const { return reads_; }

  private:
    // The executable whose code decides on `item`: nil for a missing item, no bundle, one of
    // Apple's own or one without its executable. Gives the bundle's identifier.
    static rb::FolderItemPtr ExecutableOf(const rb::FolderItemPtr& item, QString* identifier);
    // ExecutableOf read by the scan's reader; nil also when the reads do not return in time.
    rb::FolderItemPtr ReadExecutableOf(const rb::FolderItemPtr& item, QString* identifier);
    // Starts the tool on the items the next ticks take, so that a tick need not wait for it.
    void StartNextRuns();
    // Whether the next item can be checked without waiting long for the tool; waits a little.
    bool DescriptionReady();

    rb::Timer* timer_ = nullptr;  // the window's own
    // The scan's reads of the volume, so that one that stops answering cannot hold the window.
    rb::VolumeReader reads_{rb::YieldToInput};
    scans::ToolRuns fileRuns_{reads_};
};
