#pragma once

#include <QString>

namespace rb {

// These use the installed services' Desktop, else Qt's.

// Shows `text` in a modal message box and returns when the user dismissed it.
void MsgBox(const QString& text);

// Opens `address` in the desktop's default browser; returns at once and reports nothing.
void ShowURL(const QString& address);

namespace Keyboard {
// The live state of the Option (Alt) key at the moment of the call.
bool AsyncOptionKey();
bool AsyncAltKey();
}  // namespace Keyboard

}  // namespace rb
