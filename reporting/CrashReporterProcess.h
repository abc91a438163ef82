#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace rb {
class MenuBar;
}

// The report after a fatal signal or an uncaught C++ exception is shown by a second process:
// a window, name look-ups and file writes are not safe in a process that may have crashed
// inside the allocator or while holding a lock. The crashed process starts its own executable
// in reporter mode and waits for it, so its /proc figures stay readable for the report.
namespace crashreporter {

// The argument that starts an executable in reporter mode.
inline constexpr char kReporterArgument[] = "--kelvaro-crash-reporter";

// Exit codes of the reporter process.
inline constexpr int kShown = 0;
inline constexpr int kNoDisplay = 2;
inline constexpr int kFailed = 3;

// How long the crashed process waits for the reporter's window to come up (the reporter's
// start, its network probe of at most 5 s, its first paint). Once it is up, the wait has no
// bound.
inline constexpr int kWindowUpBoundMs = 10000;

// Takes what the crash paths need while the program is healthy: an alternate signal stack for
// the calling thread, the stack unwinder loaded, and the reporter's executable, arguments and
// environment (as they are now). Nothing of it is ever freed.
void Prepare();

// Async-signal-safe. Captures the calling thread's stack, starts the reporter for `reason` and
// waits until it has ended. When the report could not be shown (the reporter failed, or its
// window was not up within kWindowUpBoundMs, when it is ended), writes one line naming `reason`
// to standard error instead.
void ReportAndWait(const char* reason) noexcept;

// Makes the menu bar of the report window in reporter mode: the program's own.
using MenuBarFactory = std::function<std::unique_ptr<rb::MenuBar>()>;

// Reporter mode: when the arguments start this process as a reporter, shows the report of the
// parent process (with the menu bar `makeMenuBar` makes, if given) and returns the reporter's
// exit code; nullopt for an ordinary start. Call it first thing in main, before anything else
// is made.
std::optional<int> RunIfReporter(int& argc, char** argv, const MenuBarFactory& makeMenuBar = {});

}  // namespace crashreporter
