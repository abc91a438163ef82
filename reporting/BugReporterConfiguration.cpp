#include "reporting/BugReporterConfiguration.h"

QString BugReporterConfiguration::QueryApplicationState() {
    return QStringLiteral("Just a test for the application state");
}
