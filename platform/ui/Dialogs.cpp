/*
 * QtDesktop backs the Desktop service with Qt message boxes, the system URL opener and a live
 * keyboard query. Each modal box runs inside a ModalDialogScope. The public functions all go
 * through CurrentDesktop, which uses the installed desktop service or falls back to QtDesktop.
 */
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "platform/base/Desktop.h"
#include "platform/base/Services.h"
#include "platform/ui/MessageDialog.h"
#include "platform/ui/Window.h"

namespace rb {

namespace {

class QtDesktop : public Desktop {
  public:
    void MsgBox(const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text,
                        QMessageBox::Ok, DialogParent());
        const ModalDialogScope scope(box);
        box.exec();
    }
    void ShowURL(const QString& address) override { QDesktopServices::openUrl(QUrl(address)); }
    bool OptionKey() override {
        // queryKeyboardModifiers reads the keyboard now, not the state saved with the last event;
        // Alt is the Option key.
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    }
    MessageDialogButton* ShowMessageDialog(MessageDialog& dialog) override;
};

// Only 1, 2 and 3 are mapped; any other value, such as 0 or 7, gives the information icon.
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

MessageDialogButton* QtDesktop::ShowMessageDialog(MessageDialog& dialog) {
    QMessageBox box(QtIcon(dialog.Icon), QCoreApplication::applicationName(), dialog.Message,
                    QMessageBox::NoButton, DialogParent());
    box.setInformativeText(dialog.Explanation);
    // The action button is always added and is the default. The alternate and cancel buttons are
    // added only when Visible, and the cancel button is also the Escape button.
    QPushButton* action = box.addButton(dialog.ActionButton.Caption, QMessageBox::AcceptRole);
    QPushButton* alternate = nullptr;
    QPushButton* cancel = nullptr;
    if (dialog.AlternateActionButton.Visible)
        alternate = box.addButton(dialog.AlternateActionButton.Caption, QMessageBox::ActionRole);
    if (dialog.CancelButton.Visible) {
        cancel = box.addButton(dialog.CancelButton.Caption, QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    }
    box.setDefaultButton(action);
    const ModalDialogScope scope(box);
    box.exec();
    const QAbstractButton* pressed = box.clickedButton();
    // The null check on alternate matters: a box closed without a button gives a null pressed,
    // which would otherwise match a missing alternate button.
    if (alternate != nullptr && pressed == alternate) return &dialog.AlternateActionButton;
    if (pressed == action) return &dialog.ActionButton;
    // The cancel button, or the alert closed without a button.
    return &dialog.CancelButton;
}

Desktop& CurrentDesktop() {
    return ServiceOr<QtDesktop>(&Services::desktop);
}

}  // namespace

MessageDialogButton* MessageDialog::ShowModal() {
    return CurrentDesktop().ShowMessageDialog(*this);
}

void MsgBox(const QString& text) {
    CurrentDesktop().MsgBox(text);
}

void ShowURL(const QString& address) {
    CurrentDesktop().ShowURL(address);
}

namespace Keyboard {

bool AsyncOptionKey() {
    return CurrentDesktop().OptionKey();
}

bool AsyncAltKey() {
    // The same key as AsyncOptionKey under its other name.
    return AsyncOptionKey();
}

}  // namespace Keyboard

}  // namespace rb
