#pragma once

#include <QDateTime>
#include <QString>

namespace rb {

// A point in time as the framework's Date holds it: local date and time.
class Date {
  public:
    explicit Date(QDateTime when) : when_(std::move(when)) {}

    // "2013-10-22 14:05:09": four-digit year, month and day, then 24-hour time, in local time.
    QString SQLDateTime() const;
    const QDateTime& Value() const { return when_; }

  private:
    QDateTime when_;
};

// Where "now" comes from.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime Now() = 0;
};

// The system's clock.
class SystemClock : public Clock {
  public:
    QDateTime Now() override { return QDateTime::currentDateTime(); }
};

// The installed clock, else the system's.
Clock& CurrentClock();
// A Date of CurrentClock()'s now, as the framework's `new Date` gives it.
Date Now();

}  // namespace rb
