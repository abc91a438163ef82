#pragma once

#include <QString>
#include <functional>

namespace rb::System {

// Writes `text` as one message to the system log (syslog, ident = program name), echoed to
// standard error so a terminal and the end-to-end tests see it. While a sink is installed,
// the text goes to the sink instead.
void DebugLog(const QString& text);

// The translation of the localizable constant `key` for `language` (empty: the user's);
// no translations are shipped, so this is `defaultText`.
QString _GetLocalizedString(const QString& key, const QString& defaultText,
                            const QString& language);

// Redirects DebugLog to `sink` (tests); an empty function restores the system log.
void SetLogSink(std::function<void(const QString&)> sink);

}  // namespace rb::System
