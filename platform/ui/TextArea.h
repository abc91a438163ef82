#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTextEdit>
#include <vector>

#include "platform/text/RtfParser.h"
#include "platform/ui/Controls.h"

namespace rb {

class TextArea;

// Style changes shown within one paragraph. Laying out a paragraph takes time that grows with
// the square of its style changes; past this many, the rest of the paragraph keeps the last
// style shown. The text itself is always shown whole.
inline constexpr int kMaxStyleRunsPerParagraph = 500;

// The styled content of a TextArea.
class StyledText {
  public:
    explicit StyledText(TextArea* area) : area_(area) {}
    // Replaces the content with the runs parsed from `rtf`; a text that does not begin
    // with "{\rtf" leaves the area empty. Runs() keeps every run as parsed.
    void SetRTFData(const QByteArray& rtf);
    const std::vector<StyleRun>& Runs() const { return runs_; }

  private:
    TextArea* area_;
    std::vector<StyleRun> runs_;
};

// A multi-line text field; read-only and styled as the layout says.
class TextArea : public RectControl {
  public:
    TextArea();
    QWidget* Widget() const override;
    QTextEdit* Editor() const { return edit_; }

    QString Text() const;
    void SetText(const QString& text);
    int TextUnit = 0;
    double LineSpacing = 1.0;
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    rb::StyledText& StyledText() { return styled_; }

    void _SetProperties(const ControlSpec& props) override;

  private:
    friend class rb::StyledText;
    void ShowRuns(const std::vector<StyleRun>& runs);
    QPointer<QTextEdit> edit_;
    rb::StyledText styled_{this};
};

}  // namespace rb
