#pragma once

#include <QString>
#include <functional>

namespace rb {

// Shows `text` in a modal message box and returns when the user dismissed it.
void MsgBox(const QString& text);

// Opens `address` in the desktop's default browser; returns at once and reports nothing.
void ShowURL(const QString& address);

namespace Keyboard {
// The live state of the Option (Alt) key at the moment of the call.
bool AsyncOptionKey();
bool AsyncAltKey();
}  // namespace Keyboard

// Test seams: while set, these replace the real message box, browser and key state.
struct DesktopHooks {
    std::function<void(const QString&)> msgBox;
    std::function<void(const QString&)> showUrl;
    std::function<bool()> optionKey;
};
void SetDesktopHooks(DesktopHooks hooks);

}  // namespace rb
