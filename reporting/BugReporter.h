#pragma once

#include <QString>

#include "platform/base/RuntimeException.h"

// The crash reporter's entry points.
class BugReporter {
  public:
    // Installs the crash handlers, once per process.
    static void init();
    // Reports an exception no handler caught; true when it was handled.
    static bool UnhandledException(const rb::RuntimeException& error, const QString& context);
};
