#pragma once

#include "platform/base/ProcessRunner.h"

namespace rb {

// Starts programs with posix_spawnp and reads their output through one pipe.
class PosixProcessRunner : public ProcessRunner {
  public:
    QByteArray Run(const QString& program, const QStringList& arguments) override;
    std::unique_ptr<RunningProcess> Start(const QString& program,
                                          const QStringList& arguments) override;
};

}  // namespace rb
