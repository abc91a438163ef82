#pragma once

#include <memory>

#include "platform/base/ProcessRunner.h"

namespace rb {

// Starts programs with posix_spawn and reads their output through one pipe. The program is
// looked up in PATH, and the environment taken, on the calling thread.
class PosixProcessRunner : public ProcessRunner {
  public:
    PosixProcessRunner();
    // Finishes the spawns still queued; the programs themselves belong to their handles.
    ~PosixProcessRunner() override;

    QByteArray Run(const QString& program, const QStringList& arguments) override;
    // Spawns on the runner's own thread: loading a program holds its parent up for a good
    // part of a millisecond, which a caller on a timer cannot spare.
    std::unique_ptr<RunningProcess> Start(const QString& program,
                                          const QStringList& arguments) override;

  private:
    class Spawner;
    std::unique_ptr<Spawner> spawner_;  // made on the first Start
};

}  // namespace rb
