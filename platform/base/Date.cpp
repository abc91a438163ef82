/*
 * Formats a Date as local "yyyy-MM-dd HH:mm:ss" text and makes Dates from the installed clock,
 * else the system's.
 */
#include "platform/base/Date.h"

#include "platform/base/Services.h"

namespace rb {

QString Date::SQLDateTime() const {
    return when_.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Clock& CurrentClock() {
    return ServiceOr<SystemClock>(&Services::clock);
}

Date Now() {
    return Date(CurrentClock().Now());
}

}  // namespace rb
