#pragma once

#include <QString>

// The application's hook into every report.
namespace BugReporterConfiguration {

// A description of the application's own state, appended to every report's details when
// not empty.
QString QueryApplicationState();

}  // namespace BugReporterConfiguration
