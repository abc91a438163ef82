#include "platform/ui/TextArea.h"

#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/ui/Dispatch.h"
#include "platform/ui/EditingCommands.h"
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
    AddEditingCommands(*this, edit_, [this] { edit_->textCursor().removeSelectedText(); });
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

namespace {

QTextCharFormat FormatOf(const StyleRun& run) {
    QTextCharFormat format;
    QFont font = MacFont(run.font.isEmpty() ? QStringLiteral("System") : run.font, run.size,
                         run.bold, run.italic, run.underline);
    // An RTF names real fonts; keep the family where the machine has it.
    if (!run.font.isEmpty()) font.setFamilies({run.font, QStringLiteral("DejaVu Sans")});
    format.setFont(font);
    if (run.color.isValid()) format.setForeground(run.color);
    return format;
}

}  // namespace

void TextArea::ShowRuns(const std::vector<StyleRun>& runs) {
    // Built apart and then shown: inserting run by run into the shown document lays it out
    // again each time, which takes minutes for a large text.
    auto* document = new QTextDocument(edit_);
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(edit_->font());
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Text of one style goes in with one insertion: each insertion is a fragment of its own,
    // and a paragraph of many fragments lays out slowly even when they look alike.
    QString pending;
    QTextCharFormat current;
    const auto insert = [&](const QString& text, const QTextCharFormat& format) {
        if (format != current) {
            if (!pending.isEmpty()) cursor.insertText(pending, current);
            pending.clear();
            current = format;
        }
        pending += text;
    };
    int runsInParagraph = 0;
    // A text has few styles and many runs: each style's format is made once.
    QHash<QString, QTextCharFormat> formats;
    for (const StyleRun& run : runs) {
        const QString key = run.font + QLatin1Char('\0') + QString::number(run.size) +
                            QLatin1Char(run.bold ? 'b' : '-') +
                            QLatin1Char(run.italic ? 'i' : '-') +
                            QLatin1Char(run.underline ? 'u' : '-') +
                            QString::number(run.color.isValid() ? run.color.rgba() : 0u) +
                            QLatin1Char(run.color.isValid() ? 'c' : '-');
        auto found = formats.constFind(key);
        if (found == formats.cend()) found = formats.insert(key, FormatOf(run));
        const QTextCharFormat& own = *found;
        const QTextCharFormat& style = runsInParagraph < kMaxStyleRunsPerParagraph ? own : current;
        const qsizetype firstBreak = run.text.indexOf(QLatin1Char('\n'));
        if (firstBreak < 0) {
            insert(run.text, style);
            ++runsInParagraph;
            continue;
        }
        // The paragraph ends inside the run; the next ones start with the run's own style.
        insert(run.text.left(firstBreak + 1), style);
        insert(run.text.mid(firstBreak + 1), own);
        runsInParagraph = 1;
    }
    if (!pending.isEmpty()) cursor.insertText(pending, current);
    cursor.endEditBlock();
    const QPointer<QTextDocument> previous = edit_->document();
    edit_->setDocument(document);
    // The editor deletes only the document it made itself; ours go here.
    if (previous && previous->parent() == edit_) delete previous;
    edit_->moveCursor(QTextCursor::Start);
}

}  // namespace rb
