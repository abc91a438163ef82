#include "platform/ui/Timer.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/Window.h"

namespace rb {

Timer::Timer(rb::Window& owner) : QObject(&owner), owner_(owner) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (mode_ == ModeSingle) mode_ = ModeOff;
        Dispatch([this] { Event_Action(); });
    });
}

void Timer::SetMode(int mode) {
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
