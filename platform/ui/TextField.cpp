/*
 * Backs a single-line text control with a QLineEdit, mapping Text and ReadOnly straight onto it
 * and hooking the shared editing commands to it.
 */
#include "platform/ui/TextField.h"

#include <QLineEdit>

#include "platform/ui/EditingCommands.h"

namespace rb {

TextField::TextField() : edit_(new QLineEdit) {
    // A tall single-line field keeps its line at the top, as Mac text fields draw it.
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Attach(edit_);
    // The delete command removes only a selection; with none it does nothing, where del() alone
    // would remove the character after the cursor.
    AddEditingCommands(*this, edit_, [this] {
        if (edit_->hasSelectedText()) edit_->del();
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
