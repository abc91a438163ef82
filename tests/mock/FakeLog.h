#pragma once

#include <QString>
#include <QStringList>

#include "platform/base/System.h"

// A log that keeps its lines.
class FakeLog : public rb::LogSink {
  public:
    QStringList lines;
    void Write(const QString& text) override { lines << text; }
};
