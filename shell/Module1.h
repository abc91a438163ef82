#pragma once

#include <QString>

namespace Module1 {
// Writes `msg` unchanged as one message to the system log ("MainWindow.TestCPU 1").
void MLog(const QString& msg);
}  // namespace Module1
