/*
 * Wraps a QComboBox as a control of text rows whose indexes are the box's item indexes. List and
 * SetListIndex check the row range and throw OutOfBoundsException.
 */
#include "platform/ui/PopupMenu.h"

#include <QComboBox>

#include "platform/base/RuntimeException.h"

namespace rb {

PopupMenu::PopupMenu() : box_(new QComboBox) {
    Attach(box_);
}

QWidget* PopupMenu::Widget() const {
    return box_;
}
void PopupMenu::AddRow(const QString& text) {
    box_->addItem(text);
}
int PopupMenu::ListCount() const {
    return box_->count();
}

QString PopupMenu::List(int row) const {
    if (row < 0 || row >= ListCount()) throw OutOfBoundsException();
    return box_->itemText(row);
}

int PopupMenu::ListIndex() const {
    return box_->currentIndex();
}

void PopupMenu::SetListIndex(int row) {
    // -1 passes the check and clears the selection.
    if (row < -1 || row >= ListCount()) throw OutOfBoundsException();
    box_->setCurrentIndex(row);
}

QString PopupMenu::Text() const {
    // Checked first, so that having no selection reads as empty text.
    return ListIndex() < 0 ? QString() : box_->currentText();
}

void PopupMenu::_SetProperties(const ControlSpec& props) {
    box_->setFont(MacFont(props.font, props.textSize, props.bold, props.italic, props.underline));
    // The laid-out selection needs rows; without any, the first row added is selected.
    if (props.value < ListCount()) SetListIndex(props.value);
    RectControl::_SetProperties(props);
}

}  // namespace rb
