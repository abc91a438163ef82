#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/base/Desktop.h"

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
};
