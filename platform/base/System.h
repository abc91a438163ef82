#pragma once

#include <QString>
#include <functional>

namespace rb::System {

// Writes `text` as one message to the system log (syslog, ident = program name), echoed to
// standard error so a terminal and the end-to-end tests see it. While a sink is installed,
// the text goes to the sink instead. Each call makes exactly one line: line breaks, tabs and
// other control characters in `text` are written escaped ("\n", "\u001b").
void DebugLog(const QString& text);

// Redirects DebugLog to `sink` (tests); an empty function restores the system log.
void SetLogSink(std::function<void(const QString&)> sink);

}  // namespace rb::System
