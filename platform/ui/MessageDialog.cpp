/*
 * Sets the default buttons: only the action button, captioned OK, starts out visible.
 */
#include "platform/ui/MessageDialog.h"

namespace rb {

MessageDialog::MessageDialog() {
    ActionButton.Caption = QStringLiteral("OK");
    AlternateActionButton.Visible = false;
    CancelButton.Caption = QStringLiteral("Cancel");
    CancelButton.Visible = false;
}

}  // namespace rb
