#pragma once

// What the two scan windows' layout tables have in common.
#include <QColor>

#include "platform/ui/Layout.h"

namespace scans {

// The two lines under the list: 14 points, centred, black.
inline const rb::TextStyle k14{
    .size = 14, .color = QColor(0, 0, 0), .align = rb::Label::AlignCenter};
// The message over the list: black, whatever the desktop's theme.
inline const rb::TextStyle kBlack{.color = QColor(0, 0, 0)};

inline void OverTheRows(rb::Label& label) {
    rb::PlaceInside(label, QStringLiteral("List"));
}
inline void InsideTheLastLine(rb::Canvas& canvas) {
    rb::PlaceInside(canvas, QStringLiteral("StaticText2"));
}

}  // namespace scans
