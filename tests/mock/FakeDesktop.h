#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/base/Desktop.h"
#include "platform/ui/MessageDialog.h"

// A desktop that records what the program showed instead of showing it.
class FakeDesktop : public rb::Desktop {
  public:
    QStringList messages;  // MsgBox texts, in order
    QStringList urls;      // addresses ShowURL was asked to open
    bool optionKey = false;
    // Called with each message after recording it (a test may act "while it is shown").
    std::function<void(const QString&)> onMessage;

    void MsgBox(const QString& text) override {
        messages << text;
        if (onMessage) onMessage(text);
    }
    void ShowURL(const QString& address) override { urls << address; }
    bool OptionKey() override { return optionKey; }

    // Alerts shown, as they were when shown, and the button the fake user presses in each.
    enum class Press { Action, Alternate, Cancel };
    std::vector<rb::MessageDialog> dialogs;
    Press press = Press::Action;
    rb::MessageDialogButton* ShowMessageDialog(rb::MessageDialog& dialog) override {
        dialogs.push_back(dialog);
        switch (press) {
            case Press::Alternate:
                return &dialog.AlternateActionButton;
            case Press::Cancel:
                return &dialog.CancelButton;
            case Press::Action:
                break;
        }
        return &dialog.ActionButton;
    }
};
