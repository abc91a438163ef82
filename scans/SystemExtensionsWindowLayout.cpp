// The extension scan window's layout: its title, its list's columns and its texts; the table of
// its ten controls is the one both scans share (ScanLayout.h).
#include "scans/ScanLayout.h"
#include "scans/SystemExtensionsWindow.h"

namespace {

const rb::ListboxProps kList =
    scans::ListColumns({" ", "Name", "Plattformen", "Pfad", "ID"}, "20,30%,20%");

const scans::ScanTexts kTexts{
    .message =
        "Auf Ihrem Mac wurden keine 32-Bit-Erweiterungen gefunden, Treiberprobleme\r"
        "sind unter Mavericks nicht zu erwarten.",
    .firstLine = "Diese Systemerweiterungen werden nicht unter OS X 10.9 laufen.",
    .questionMark = "hKEXT"};

}  // namespace

void SystemExtensionsWindow::Layout() {
    // Shown before its Open event, which walks the extension folders.
    _SetProperties(scans::ScanWindowProperties(QStringLiteral("Systemerweiterungen"),
                                               /*showBeforeOpen=*/true));
}

void SystemExtensionsWindow::CreateControls() {
    _CreateControls0();
}

void SystemExtensionsWindow::_CreateControls0() {
    timer_ = scans::AddScanControls<SystemExtensionsWindow, kList,
                                    &SystemExtensionsWindow::hKEXT_MouseDown,
                                    &SystemExtensionsWindow::hKEXT_MouseUp>(*this, kTexts);
}
