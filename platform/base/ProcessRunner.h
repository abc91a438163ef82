#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace rb {

// A program started by ProcessRunner::Start, running on its own until its output is asked for.
// Dropping it unread stops the program.
class RunningProcess {
  public:
    virtual ~RunningProcess() = default;

    // Waits for the program to end and returns what ProcessRunner::Run would have returned.
    // Call it once.
    virtual QByteArray Wait() = 0;

    // Waits for the program's end until `deadline` at most: then what Wait returns, or
    // nothing while it still runs (ask again, or drop the handle to stop it). Once it has
    // given an output, ask no more. This default waits for the end, for handles whose program
    // has already ended.
    virtual std::optional<QByteArray> WaitUntil(std::chrono::steady_clock::time_point deadline);
};

// Runs another program with an argument vector; no shell ever reads the arguments.
class ProcessRunner {
  public:
    virtual ~ProcessRunner() = default;

    // Runs `program` (looked up in PATH when it holds no slash) with `arguments`, with an
    // empty standard input, waits for it to end and returns all it wrote to standard output
    // and standard error, interleaved as written. A program that cannot be started gives an
    // empty output; the exit status is not reported.
    virtual QByteArray Run(const QString& program, const QStringList& arguments) = 0;

    // Starts what Run runs and returns without waiting. This default runs it to its end at
    // once, for runners that cannot leave a program running.
    virtual std::unique_ptr<RunningProcess> Start(const QString& program,
                                                  const QStringList& arguments);
};

// The runner in use (Services::processRunner), else the real one.
ProcessRunner& CurrentProcessRunner();

}  // namespace rb
