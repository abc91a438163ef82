#pragma once

#include <memory>

#include "platform/base/ProcessRunner.h"

namespace rb {

// Starts programs with posix_spawn and reads their output through one pipe. The program is
// looked up in PATH, and the environment taken, on the calling thread.
class PosixProcessRunner : public ProcessRunner {
  public:
    PosixProcessRunner();
    // Finishes the spawns still queued; the programs themselves belong to their handles. A
    // stopped program that has not ended by then (its read never returns) is left unreaped.
    ~PosixProcessRunner() override;

    QByteArray Run(const QString& program, const QStringList& arguments) override;
    // Spawns on the runner's own thread: loading a program holds its parent up for a good
    // part of a millisecond, which a caller on a timer cannot spare. That thread also reaps
    // the programs whose handles were dropped, so dropping one never waits long and never
    // needs a thread of its own. When no thread can be started (the user's process limit),
    // the program is not started and its output is empty; a later Start tries again.
    std::unique_ptr<RunningProcess> Start(const QString& program,
                                          const QStringList& arguments) override;

  private:
    class Spawner;
    std::unique_ptr<Spawner> spawner_;  // made on the first Start
};

}  // namespace rb
