#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/base/Runtime.h"

namespace rb {

class Window;

// When a repeating timer that started at `start` fires next: at the first point of its grid
// (start + k * period, k >= 1) after `now`. A late tick thus neither shifts the later ones nor
// is followed by a burst of those it missed. Times in ns of one steady clock; period > 0.
qint64 NextTickOnGrid(qint64 start, qint64 period, qint64 now);

// A timer on the main thread, owned by a window: it stops when the window closes (no Action
// after Close) and is deleted with the window, unless deleted before. Mode 0 is off, 1 fires
// once, 2 fires every Period ms, on the grid of its start (NextTickOnGrid). Setting the mode a
// running timer already has changes nothing; Reset starts the period anew.
class Timer : public QObject {
  public:
    enum { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

    explicit Timer(rb::Window& owner);
    rb::Window& Owner() const { return owner_; }

    int Mode() const { return mode_; }
    // Starting a timer of a closed window leaves it off.
    void SetMode(int mode);
    int Period() const { return period_; }
    void SetPeriod(int ms);
    // Starts the period anew.
    void Reset();

    virtual void Event_Action() {
        if (OnAction) OnAction(*this);
    }
    std::function<void(Timer&)> OnAction;

  private:
    void Apply();
    // Arms the single shot for the next point of the grid.
    void ArmNext();
    rb::Window& owner_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 gridStart_ = 0;   // ns on clock_
    qint64 armedPoint_ = 0;  // the grid point the single shot is armed for
    int mode_ = ModeOff;
    int period_ = 1000;
    LiveObject live_;
};

}  // namespace rb
