#include "platform/base/Date.h"

namespace rb {

QString Date::SQLDateTime() const {
    return when_.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

SystemClock& SystemClock::Instance() {
    static SystemClock clock;
    return clock;
}

}  // namespace rb
