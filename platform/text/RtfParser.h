#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <vector>

namespace rb {

// One stretch of text with a single character style.
struct StyleRun {
    QString text;        // the run's characters (paragraph breaks as "\n")
    QString font;        // font family name from \fonttbl (empty = default)
    double size = 12.0;  // points (\fsN is half-points)
    bool bold = false, italic = false, underline = false;
    QColor color;  // from \colortbl via \cfN; invalid QColor = default (auto)
    bool operator==(const StyleRun&) const = default;
};

// Parses RTF into runs; adjacent text of equal style forms one run, and no run is empty.
// Text that does not begin with "{\rtf" gives no runs.
// Never crashes, hangs or reads out of bounds, whatever the input; time is linear in its size.
// 8-bit text is Windows ANSI (cp1252) unless the document says \mac or \ansicpg10000 (Mac Roman);
// a font's own \fcharset is ignored. Pictures, headers, footers and other side destinations
// are dropped.
std::vector<StyleRun> ParseRtf(const QByteArray& rtf);

}  // namespace rb
