// The application scan window's layout: its title, its list's columns and its texts; the table
// of its eleven controls is the one both scans share (ScanLayout.h), with the query made after
// the message.
#include "scans/Programme.h"
#include "scans/ScanLayout.h"

namespace {

const rb::ListboxProps kList = scans::ListColumns({" ", "Name", "im Ordner"}, "20,30%");

const scans::ScanTexts kTexts{
    .message =
        "Auf Ihrem Mac wurden keine alten PPC-Programme gefunden, all Ihre\r"
        "Software sollte unter Mavericks funktionieren",
    .firstLine = "Diese Programme werden nicht unter OS X 10.9 laufen.",
    .questionMark = "hRAM"};

}  // namespace

void Programme::Layout() {
    _SetProperties(scans::ScanWindowProperties(QStringLiteral("Installierte Power-PC-Programme."),
                                               /*showBeforeOpen=*/false));
}

void Programme::CreateControls() {
    _CreateControls0();
}

void Programme::_CreateControls0() {
    timer_ = scans::AddScanControls<Programme, kList, &Programme::hRAM_MouseDown,
                                    &Programme::hRAM_MouseUp>(*this, kTexts, [this] {
        query_ = std::make_unique<rb::SpotlightQuery>();
        query_->OnChanged = [this](rb::SpotlightQuery& query, const auto& added,
                                   const auto& changed, const auto& removed) {
            SpotlightQuery1_Changed(query, added, changed, removed);
        };
    });
}
