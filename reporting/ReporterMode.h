#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace rb {
class MenuBar;
}

// The reporter side of the crash report: the process that a crashed instance starts
// (reporting/CrashLauncher.h) shows the report window for it. Depends on the launcher's
// constants and the report window; neither depends on this file.
namespace crashreporter {

// Makes the menu bar of the report window in reporter mode: the program's own.
using MenuBarFactory = std::function<std::unique_ptr<rb::MenuBar>()>;

// Reporter mode: when the arguments start this process as a reporter, shows the report of the
// parent process (with the menu bar `makeMenuBar` makes, if given) and returns the reporter's
// exit code; nullopt for an ordinary start. Call it first thing in main, before anything else
// is made.
std::optional<int> RunIfReporter(int& argc, char** argv, const MenuBarFactory& makeMenuBar = {});

}  // namespace crashreporter
