#pragma once

#include "platform/base/Date.h"

// A clock that says what the test sets.
class FakeClock : public rb::Clock {
  public:
    QDateTime now = QDateTime(QDate(2013, 10, 22), QTime(14, 5, 9));
    QDateTime Now() override { return now; }
};
