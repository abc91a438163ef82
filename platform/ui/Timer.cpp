#include "platform/ui/Timer.h"

#include <algorithm>

#include "platform/ui/Dispatch.h"
#include "platform/ui/Window.h"

namespace rb {

namespace {
constexpr qint64 kNsPerMs = 1000000;
}  // namespace

qint64 NextTickOnGrid(qint64 start, qint64 period, qint64 now) {
    if (now < start) return start + period;
    return start + ((now - start) / period + 1) * period;
}

Timer::Timer(rb::Window& owner) : QObject(&owner), owner_(owner), timer_(this) {
    // A 10 ms scan tick must not be coarsened by the system's timer slack.
    timer_.setTimerType(Qt::PreciseTimer);
    // Qt's own repeating timer starts its period anew after a tick later than one period: each
    // stall would push every later tick back. So each tick is a single shot, armed before the
    // action runs, for the next point of the grid.
    timer_.setSingleShot(true);
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (mode_ == ModeSingle) mode_ = ModeOff;
        if (mode_ == ModeMultiple) ArmNext();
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
    gridStart_ = clock_.nsecsElapsed();
    armedPoint_ = gridStart_ + qint64{period_} * kNsPerMs;
    timer_.start(period_);
}

void Timer::ArmNext() {
    const qint64 now = clock_.nsecsElapsed();
    if (period_ <= 0) {
        timer_.start(0);
        return;
    }
    // Never the point just served again, should a tick come a little before its point.
    armedPoint_ =
        NextTickOnGrid(gridStart_, qint64{period_} * kNsPerMs, std::max(now, armedPoint_));
    // Whole ms, rounded up: a tick a little late is caught up by the next.
    timer_.start(static_cast<int>((armedPoint_ - now + kNsPerMs - 1) / kNsPerMs));
}

}  // namespace rb
