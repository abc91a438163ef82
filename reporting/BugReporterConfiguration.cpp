/*
 * Returns a fixed text as the application-state part of every report's details.
 */
#include "reporting/BugReporterConfiguration.h"

namespace BugReporterConfiguration {

QString QueryApplicationState() {
    return QStringLiteral("Just a test for the application state");
}

}  // namespace BugReporterConfiguration
