#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/base/Runtime.h"

namespace rb {

class Window;

// A timer on the main thread, owned by a window: it stops when the window closes (no Action
// after Close) and is deleted with the window, unless deleted before. Mode 0 is off, 1 fires
// once, 2 fires every Period ms. Setting the mode a running timer already has changes
// nothing; Reset starts the period anew.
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
    rb::Window& owner_;
    QTimer timer_;
    int mode_ = ModeOff;
    int period_ = 1000;
    LiveObject live_;
};

}  // namespace rb
