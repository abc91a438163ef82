#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/base/Runtime.h"

namespace rb {

// A timer on the main thread. Mode 0 is off, 1 fires once, 2 fires every Period ms.
class Timer : public QObject {
public:
    enum { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

    Timer();
    int Mode() const { return mode_; }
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
    QTimer timer_;
    int mode_ = ModeOff;
    int period_ = 1000;
    LiveObject live_;
};

}  // namespace rb
