#pragma once

// What the two scan windows' layout tables have in common.
#include <QColor>

#include "platform/ui/Layout.h"
#include "shell/Canvases.h"
#include "shell/Pictures.h"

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

// The rows that are the same in both windows' tables; the reveal button and the "?" canvas
// are bound to the window's own handlers, and the "?" canvas carries the window's name for it.
// clang-format off
inline const rb::ControlRow kLetteringRow =
    {"Canvas2",     rb::Make<SchriftKVCanvas>, 166,  84,  308,   16, ""};
inline const rb::ControlRow kBarRow =
    {"bar",         rb::Make<rb::ProgressBar>,  20, 486,  200,   20, "", {}, rb::Flags::LockLeft | rb::Flags::LockBottom};
inline const rb::ControlRow kHeaderRow =
    {"Canvas1",     rb::Make<BrisantheCanvas>,   0,   0,  640,   58, "", {}, rb::Flags::None, mavericks_header_grafik_1280x116_v1};
inline const rb::ControlRow kLastLineRow =
    {"StaticText2", rb::Make<rb::Label>,        20, 544,  600,   20, "Sie müssten eventuell Ersatz suchen.",
     k14, rb::Flags::LockLeft | rb::Flags::LockRight | rb::Flags::LockBottom};

template <auto Action>
rb::ControlRow RevealButtonRow() {
    using enum rb::Flags;
    return {"RevealButton", rb::Make<rb::PushButton>, 488, 486, 132, 20, "Im Finder zeigen", {}, Disabled | LockRight | LockBottom, nullptr,
            {rb::on::Action<Action>}};
}
template <auto MouseDown, auto MouseUp>
rb::ControlRow QuestionMarkRow(const char* name) {
    using enum rb::Flags;
    return {name,           rb::Make<rb::Canvas>,     518, 547,   13,   13, "", {}, LockRight | LockBottom, button_fragezeichen,
            {rb::on::MouseDown<MouseDown>, rb::on::MouseUp<MouseUp>}, rb::Setup<&InsideTheLastLine>};
}
// clang-format on

}  // namespace scans
