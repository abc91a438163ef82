#include "platform/ui/MessageDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace rb {

namespace {

std::function<MessageDialogButton*(MessageDialog&)>& Hook() {
    static std::function<MessageDialogButton*(MessageDialog&)> hook;
    return hook;
}

QMessageBox::Icon QtIcon(int icon) {
    switch (icon) {
        case 1:
            return QMessageBox::Warning;
        case 2:
            return QMessageBox::Critical;
        case 3:
            return QMessageBox::Question;
        default:
            return QMessageBox::Information;
    }
}

}  // namespace

MessageDialog::MessageDialog() {
    ActionButton.Caption = QStringLiteral("OK");
    AlternateActionButton.Visible = false;
    CancelButton.Caption = QStringLiteral("Cancel");
    CancelButton.Visible = false;
}

MessageDialogButton* MessageDialog::ShowModal() {
    if (Hook()) return Hook()(*this);
    QMessageBox box(QtIcon(Icon), QCoreApplication::applicationName(), Message,
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.setInformativeText(Explanation);
    QPushButton* action = box.addButton(ActionButton.Caption, QMessageBox::AcceptRole);
    QPushButton* alternate = nullptr;
    QPushButton* cancel = nullptr;
    if (AlternateActionButton.Visible)
        alternate = box.addButton(AlternateActionButton.Caption, QMessageBox::ActionRole);
    if (CancelButton.Visible) {
        cancel = box.addButton(CancelButton.Caption, QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    }
    box.setDefaultButton(action);
    box.exec();
    QAbstractButton* pressed = box.clickedButton();
    if (pressed == alternate && alternate != nullptr) return &AlternateActionButton;
    if (pressed == cancel && cancel != nullptr) return &CancelButton;
    if (pressed == action) return &ActionButton;
    // Closed without a button (no cancel button to take Escape): as the cancel button.
    return &CancelButton;
}

void SetMessageDialogHook(std::function<MessageDialogButton*(MessageDialog&)> hook) {
    Hook() = std::move(hook);
}

}  // namespace rb
