#include "platform/ui/Yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace rb {

void YieldToFramework() {
    constexpr qint64 kFrameMs = 16;
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < kFrameMs) return;
    sinceLast.start();
    // Widgets ask to be repainted with posted UpdateRequest events; only those are handed out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

}  // namespace rb
