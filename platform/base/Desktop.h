#pragma once

#include <QString>

namespace rb {

class MessageDialog;         // platform/ui/MessageDialog.h
struct MessageDialogButton;  // platform/ui/MessageDialog.h

// The desktop as the program uses it: modal messages, the browser and the keyboard's state.
// The real one is Qt's (platform/ui/Dialogs.cpp); code calls MsgBox, ShowURL and
// Keyboard::AsyncOptionKey, which use the installed one.
class Desktop {
  public:
    virtual ~Desktop() = default;
    // Shows `text` modally; returns when the user dismissed it.
    virtual void MsgBox(const QString& text) = 0;
    // Opens `address` in the default browser; returns at once and reports nothing.
    virtual void ShowURL(const QString& address) = 0;
    // The live state of the Option (Alt) key.
    virtual bool OptionKey() = 0;
    // Shows the alert modally; the button the user pressed (one of the dialog's own).
    virtual MessageDialogButton* ShowMessageDialog(MessageDialog& dialog) = 0;
};

}  // namespace rb
