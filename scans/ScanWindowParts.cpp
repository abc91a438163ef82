#include "scans/ScanWindowParts.h"

#include "shell/InfoWindow.h"

namespace scans {

bool SameText(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

void ShowExplanation(void (InfoWindow::*page)()) {
    (InfoWindow::Instance()->*page)();
}

}  // namespace scans
