#include "platform/ui/Timer.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/Window.h"

namespace rb {

Timer::Timer(rb::Window& owner) : QObject(&owner), owner_(owner), timer_(this) {
    // A 10 ms scan tick must not be coarsened by the system's timer slack.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (mode_ == ModeSingle) mode_ = ModeOff;
        Dispatch([this] { Event_Action(); });
    });
}

void Timer::SetMode(int mode) {
    // Switching on a timer that runs keeps its period going: callers that switch it on
    // whenever work arrives must not keep pushing its next tick away.
    if (mode == mode_ && mode != ModeOff && timer_.isActive() && !owner_.Closed()) return;
    mode_ = owner_.Closed() ? ModeOff : mode;
    Apply();
}

void Timer::SetPeriod(int ms) {
    period_ = qMax(0, ms);
    Apply();
}

void Timer::Reset() {
    Apply();
}

void Timer::Apply() {
    timer_.stop();
    if (mode_ == ModeOff) return;
    timer_.setSingleShot(mode_ == ModeSingle);
    timer_.start(period_);
}

}  // namespace rb
