#pragma once

#include <QString>

namespace rb {

// One button of a MessageDialog.
struct MessageDialogButton {
    QString Caption;
    bool Visible = true;
};

// A modal alert with up to three buttons: the action (default) button, the alternate action
// button and the cancel button. Shown by the desktop service.
class MessageDialog {
  public:
    MessageDialog();

    int Icon = 0;  // 0 note, 1 caution, 2 stop, 3 question
    MessageDialogButton ActionButton;
    MessageDialogButton AlternateActionButton;
    MessageDialogButton CancelButton;
    QString Message;
    QString Explanation;

    // Shows the alert and returns the button the user pressed.
    MessageDialogButton* ShowModal();
};

}  // namespace rb
