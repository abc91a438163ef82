#pragma once

#include <signal.h>

#include <vector>

#include "platform/os/CrashKitMBS.h"

// Notes the handlers the crash reporter asks for and installs none, so that a test can run the
// program's start-up in its own process. Refuses SIGKILL and SIGSTOP, as the system does.
class FakeProcessHandlers : public rb::ProcessHandlers {
  public:
    struct Signal {
        int number;  // Linux's
        rb::SignalHandlerMBS* receiver;
        bool operator==(const Signal&) const = default;
    };
    std::vector<Signal> signals;
    std::vector<rb::GlobalExceptionHandlerMBS*> terminateReceivers;

    bool InstallSignal(int number, rb::SignalHandlerMBS* receiver) override {
        signals.push_back({number, receiver});
        return number != SIGKILL && number != SIGSTOP;
    }
    void InstallTerminate(rb::GlobalExceptionHandlerMBS* receiver) override {
        terminateReceivers.push_back(receiver);
    }
};
