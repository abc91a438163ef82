#include "reporting/BugReporter.h"

#include "platform/base/System.h"

void BugReporter::init() {}

bool BugReporter::UnhandledException(const rb::RuntimeException& error, const QString& context) {
    rb::System::DebugLog(
        QStringLiteral("Unhandled %1: %2 %3").arg(error.ClassName(), error.Message, context));
    return false;
}
