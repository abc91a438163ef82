#include "platform/ui/TextArea.h"

#include <QTextCursor>
#include <QTextEdit>

#include "platform/ui/Dispatch.h"
#include "platform/ui/SpellCheck.h"

namespace rb {

void StyledText::SetRTFData(const QByteArray& rtf) {
    runs_ = ParseRtf(rtf);
    area_->ShowRuns(runs_);
}

TextArea::TextArea() : edit_(new QTextEdit) {
    edit_->setAcceptRichText(false);
    edit_->setTabChangesFocus(true);
    Attach(edit_);
    // Formatting alone (a spelling underline) also signals; only a new text counts.
    QObject::connect(edit_, &QTextEdit::textChanged, edit_, [this] {
        const QString text = edit_->toPlainText();
        if (text == lastText_) return;
        lastText_ = text;
        Dispatch([this] { Event_TextChange(); });
    });
}

TextArea::~TextArea() = default;

bool TextArea::SpellChecking() const {
    return !highlighter_.isNull();
}

void TextArea::SetSpellChecking(bool on) {
    if (!on) {
        delete highlighter_.data();
        return;
    }
    if (highlighter_) return;
    if (std::shared_ptr<SpellChecker> checker = SpellChecker::Shared())
        highlighter_ = new SpellHighlighter(edit_->document(), std::move(checker));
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
    edit_->setReadOnly(props.readOnly);
    edit_->setVerticalScrollBarPolicy(props.scrollbarVertical ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
    // A horizontal scroll bar means long lines run on instead of wrapping.
    edit_->setHorizontalScrollBarPolicy(props.scrollbarHorizontal ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    edit_->setLineWrapMode(props.scrollbarHorizontal ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    {
        const QSignalBlocker quiet(edit_);  // laying out is no change of text
        SetText(props.text);
        lastText_ = edit_->toPlainText();
    }
    SetSpellChecking(props.spellCheck);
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
