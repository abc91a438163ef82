/*
 * Out-of-line scan helpers: case-blind text comparison, an entry count taken through the volume
 * reader, and opening one explanation page.
 */
#include "scans/ScanWindowParts.h"

#include "shell/InfoWindow.h"

namespace scans {

bool SameText(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

int CountEntries(rb::VolumeReader& reads, rb::FolderItem& folder) {
    // The read works on a copy of the folder and hands that copy back, so `folder` changes only
    // when the read comes back.
    auto listed = reads(folder.NativePath(), [f = folder] {
        const int count = f.Count();
        return std::pair(count, f);
    });
    if (!listed) return 0;
    folder = std::move(listed->second);
    return listed->first;
}

void ShowExplanation(void (InfoWindow::*page)()) {
    (InfoWindow::Instance()->*page)();
}

}  // namespace scans
