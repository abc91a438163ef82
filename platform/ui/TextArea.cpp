#include "platform/ui/TextArea.h"

#include <QTextCursor>
#include <QTextEdit>

namespace rb {

void StyledText::SetRTFData(const QByteArray& rtf) {
    runs_ = ParseRtf(rtf);
    area_->ShowRuns(runs_);
}

TextArea::TextArea() : edit_(new QTextEdit) {
    edit_->setAcceptRichText(false);
    edit_->setTabChangesFocus(true);
    Attach(edit_);
}

QWidget* TextArea::Widget() const {
    return edit_;
}
QString TextArea::Text() const {
    return edit_->toPlainText();
}
void TextArea::SetText(const QString& text) {
    edit_->setPlainText(text);
}
bool TextArea::ReadOnly() const {
    return edit_->isReadOnly();
}
void TextArea::SetReadOnly(bool readOnly) {
    edit_->setReadOnly(readOnly);
}

void TextArea::_SetProperties(const ControlSpec& props) {
    edit_->setFont(MacFont(props.font, props.textSize, props.bold, props.italic, props.underline));
    if (props.textColor.isValid()) {
        QPalette palette = edit_->palette();
        palette.setColor(QPalette::Text, props.textColor);
        edit_->setPalette(palette);
    }
    SetText(props.text);
    SetReadOnly(props.readOnly);
    RectControl::_SetProperties(props);
}

void TextArea::ShowRuns(const std::vector<StyleRun>& runs) {
    edit_->clear();
    QTextCursor cursor(edit_->document());
    for (const StyleRun& run : runs) {
        QTextCharFormat format;
        QFont font = MacFont(run.font.isEmpty() ? QStringLiteral("System") : run.font, run.size,
                             run.bold, run.italic, run.underline);
        // An RTF names real fonts; keep the family where the machine has it.
        if (!run.font.isEmpty()) font.setFamilies({run.font, QStringLiteral("DejaVu Sans")});
        format.setFont(font);
        if (run.color.isValid()) format.setForeground(run.color);
        cursor.insertText(run.text, format);
    }
    edit_->moveCursor(QTextCursor::Start);
}

}  // namespace rb
