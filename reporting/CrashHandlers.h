#pragma once

#include "platform/os/CrashKitMBS.h"

// Armed by BugReporter::init; they report through reporting/CrashLauncher.h and nothing else.

// Turns a routed signal into a report ("Signal 11 on Mac OS X"), then ends the process with 1.
// Runs inside the signal handler: async-signal-safe calls only.
class MySignalHandlerMBS : public rb::SignalHandlerMBS {
  public:
    void Event_Signal(int n) override;
};

// Turns an uncaught C++ exception into a report ("C++ exception"), then ends the process with
// 1 before the runtime can abort.
class MyGlobalExceptionHandlerMBS : public rb::GlobalExceptionHandlerMBS {
  public:
    void Event_GotException() override;
};

// "Signal " + n + " on Mac OS X" into `out` (at least 32 bytes), without the allocator.
void SignalReason(int n, char* out);
