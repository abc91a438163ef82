#include "platform/ui/TextField.h"

#include <QLineEdit>

namespace rb {

TextField::TextField() : edit_(new QLineEdit) {
    // A tall single-line field keeps its line at the top, as Mac text fields draw it.
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Attach(edit_);
    // The standard editing commands of the menu bar act on the focused field.
    _AddMenuHandler(QStringLiteral("EditCut"), [this] {
        if (!edit_->isReadOnly()) edit_->cut();
        return true;
    });
    _AddMenuHandler(QStringLiteral("EditCopy"), [this] {
        edit_->copy();
        return true;
    });
    _AddMenuHandler(QStringLiteral("EditPaste"), [this] {
        if (!edit_->isReadOnly()) edit_->paste();
        return true;
    });
    _AddMenuHandler(QStringLiteral("EditSelectAll"), [this] {
        edit_->selectAll();
        return true;
    });
    _AddMenuHandler(QStringLiteral("EditClear"), [this] {
        if (!edit_->isReadOnly() && edit_->hasSelectedText()) edit_->del();
        return true;
    });
}

QWidget* TextField::Widget() const {
    return edit_;
}
QString TextField::Text() const {
    return edit_->text();
}
void TextField::SetText(const QString& text) {
    edit_->setText(text);
}
bool TextField::ReadOnly() const {
    return edit_->isReadOnly();
}
void TextField::SetReadOnly(bool readOnly) {
    edit_->setReadOnly(readOnly);
}

void TextField::_SetProperties(const ControlSpec& props) {
    edit_->setFont(MacFont(props.font, props.textSize, props.bold, props.italic, props.underline));
    SetText(props.text);
    SetReadOnly(props.readOnly);
    RectControl::_SetProperties(props);
}

}  // namespace rb
