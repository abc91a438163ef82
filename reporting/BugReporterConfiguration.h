#pragma once

#include <QString>

// The hook through which the application adds a description of its own state to every report.
namespace BugReporterConfiguration {
QString QueryApplicationState();
}
