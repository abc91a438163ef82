#pragma once

#include <QString>

namespace rb::System {

// Writes `text` as one message to the system log (syslog, ident = program name), echoed to
// standard error so a terminal and the end-to-end tests see it; to the installed services'
// log instead when they have one. Each call makes exactly one line: line breaks, tabs and
// other control characters in `text` are written escaped ("\n", "\u001b").
void DebugLog(const QString& text);

// The translation of the localizable constant `key` for `language` (empty: the user's);
// no translations are shipped, so this is `defaultText`.
QString _GetLocalizedString(const QString& key, const QString& defaultText,
                            const QString& language);

}  // namespace rb::System

namespace rb {

// Where DebugLog's messages go (Services::log).
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(const QString& text) = 0;
};

}  // namespace rb
