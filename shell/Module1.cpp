/*
 * Passes log messages unchanged to the platform's system debug log.
 */
#include "shell/Module1.h"

#include "platform/base/System.h"

namespace Module1 {

void MLog(const QString& msg) {
    rb::System::DebugLog(msg);
}

}  // namespace Module1
