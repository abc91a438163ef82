#pragma once

// The crash side of the report: the report after a fatal signal or an uncaught C++ exception
// is shown by a second process, as a window, name look-ups and file writes are not safe in a
// process that may have crashed inside the allocator or while holding a lock. The crashed
// process starts its own executable in reporter mode (reporting/ReporterMode.h) and waits for
// it, so its /proc figures stay readable for the report.
//
// Everything here is async-signal-safe once Prepare has run; nothing here knows the report
// window. Who calls whom runs one way: the entry points and the crash handlers call this file,
// reporter mode reads the constants below, and this file calls none of them.
namespace crashreporter {

// The argument that starts an executable in reporter mode.
inline constexpr char kReporterArgument[] = "--kelvaro-crash-reporter";

// Exit codes of the reporter process.
inline constexpr int kShown = 0;
inline constexpr int kNoDisplay = 2;
inline constexpr int kFailed = 3;

// The stack of the crashed thread reaches the reporter on kStackFd; the reporter tells on
// kReadyFd that its window is up.
inline constexpr int kStackFd = 3;
inline constexpr int kReadyFd = 4;

// How long the crashed process waits for the reporter's window to come up (the reporter's
// start, its network probe of at most 5 s, its first paint). Once it is up, the wait has no
// bound.
inline constexpr int kWindowUpBoundMs = 10000;

// Takes what the crash paths need while the program is healthy: an alternate signal stack for
// the calling thread, the stack unwinder loaded, and the reporter's executable, arguments and
// environment (as they are now). Nothing of it is ever freed. Not itself async-signal-safe.
void Prepare();

// Async-signal-safe. Captures the calling thread's stack, starts the reporter for `reason` and
// waits until it has ended. When the report could not be shown (the reporter failed, or its
// window was not up within kWindowUpBoundMs, when it is ended), writes one line naming `reason`
// to standard error instead.
void ReportAndWait(const char* reason) noexcept;

}  // namespace crashreporter
