#pragma once

#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"

// A window with nothing but a timer that ticks as the scan windows' timers do: the benches'
// baseline for the machine's own gaps.
class TickerWindow : public rb::Window {
  public:
    rb::Timer* timer = nullptr;
    void CreateControls() override {
        timer = new rb::Timer(*this);
        timer->SetPeriod(10);
    }
};
