#pragma once

// The layout both scan windows share: one table of their controls, in creation order, with the
// cells in which the two differ given by each window.
#include <QColor>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/Layout.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Timer.h"
#include "shell/Canvases.h"
#include "shell/Pictures.h"

namespace scans {

// The window's own properties; both scans' windows differ only in these.
inline rb::WindowProperties ScanWindowProperties(const QString& title, bool showBeforeOpen) {
    return {.title = title,
            .width = 640,
            .height = 575,
            .minWidth = 640,
            .minHeight = 400,
            .resizeable = true,
            .showBeforeOpen = showBeforeOpen};
}

// The list's columns: one heading each, and their widths. Both lists show the headings, let
// several rows be selected and the user resize the columns.
inline rb::ListboxProps ListColumns(std::vector<const char*> headings, const char* widths) {
    return {.columnCount = static_cast<int>(headings.size()),
            .headings = std::move(headings),
            .columnWidths = widths,
            .hasHeading = true,
            .selectionType = 1,
            .columnsResizable = true};
}

// The cells in which the two tables differ.
struct ScanTexts {
    const char* message;       // InfoLabel: over the empty list once the scan has ended
    const char* firstLine;     // StaticText1: what will not run
    const char* questionMark;  // the name of the "?" canvas
};

namespace layout {

// The two lines under the list: 14 points, centred, black.
inline const rb::TextStyle k14{
    .size = 14, .color = QColor(0, 0, 0), .align = rb::Label::AlignCenter};
// The message over the list: black, whatever the desktop's theme.
inline const rb::TextStyle kBlack{.color = QColor(0, 0, 0)};

template <const rb::ListboxProps& Columns>
void SetColumns(rb::Listbox& list) {
    list.SetProps(Columns);
}
inline void OverTheRows(rb::Label& label) {
    rb::PlaceInside(label, QStringLiteral("List"));
}
inline void InsideTheLastLine(rb::Canvas& canvas) {
    rb::PlaceInside(canvas, QStringLiteral("StaticText2"));
}

}  // namespace layout

// Makes the controls of a scan window W in creation order and returns its timer (10 ms, off),
// which stands between the reveal button and the bar. `afterTheMessage` runs between the
// message and the first line (the application scan makes its query there). The list, the reveal
// button and the timer go to W's handlers of the same names; the "?" canvas to MouseDown and
// MouseUp.
template <class W, const rb::ListboxProps& Columns, auto MouseDown, auto MouseUp>
rb::Timer* AddScanControls(W& window, const ScanTexts& texts,
                           const std::function<void()>& afterTheMessage = {}) {
    using namespace layout;
    using enum rb::Flags;
    using rb::Make;
    namespace on = rb::on;
    // clang-format off
    const rb::ControlRow upToTheMessage[] = {
    //   Name            Class                   Left  Top Width Height Text                  Style   Flags
        {"Canvas2",      Make<SchriftKVCanvas>,   166,  84,  308,   16, ""},
        {"List",         Make<rb::Listbox>,        20, 119,  600,  355, "",                   {},     LockAll, nullptr,
         {on::Change<&W::List_Change>}, rb::Setup<&SetColumns<Columns>>},
        {"InfoLabel",    Make<rb::Label>,          40, 139,  514,   44, texts.message,        kBlack, Hidden | Multiline | LockLeft | LockTop, nullptr,
         {}, rb::Setup<&OverTheRows>},
    };
    const rb::ControlRow beforeTheTimer[] = {
        {"StaticText1",  Make<rb::Label>,          20, 518,  600,   20, texts.firstLine,      k14,    LockLeft | LockRight | LockBottom},
        {"RevealButton", Make<rb::PushButton>,    488, 486,  132,   20, "Im Finder zeigen",   {},     Disabled | LockRight | LockBottom, nullptr,
         {on::Action<&W::RevealButton_Action>}},
    };
    const rb::ControlRow afterTheTimer[] = {
        {"bar",          Make<rb::ProgressBar>,    20, 486,  200,   20, "",                   {},     LockLeft | LockBottom},
        {"Canvas1",      Make<BrisantheCanvas>,     0,   0,  640,   58, "",                   {},     None, mavericks_header_grafik_1280x116_v1},
        {"StaticText2",  Make<rb::Label>,          20, 544,  600,   20, "Sie müssten eventuell Ersatz suchen.",
                                                                                              k14,    LockLeft | LockRight | LockBottom},
        {texts.questionMark, Make<rb::Canvas>,    518, 547,   13,   13, "",                   {},     LockRight | LockBottom, button_fragezeichen,
         {on::MouseDown<MouseDown>, on::MouseUp<MouseUp>}, rb::Setup<&InsideTheLastLine>},
    };
    // clang-format on
    window.AddControls(upToTheMessage);
    if (afterTheMessage) afterTheMessage();
    window.AddControls(beforeTheTimer);
    auto* timer = new rb::Timer(window);
    timer->SetPeriod(10);
    timer->OnAction = [&window](rb::Timer& t) { window.Timer1_Action(t); };
    window.AddControls(afterTheTimer);
    return timer;
}

}  // namespace scans
