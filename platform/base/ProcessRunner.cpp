/*
 * Defaults for runners that cannot leave a program running: Start runs the program to its end at
 * once, so WaitUntil never reports it as still running.
 */
#include "platform/base/ProcessRunner.h"

namespace rb {

namespace {

class FinishedProcess : public RunningProcess {
  public:
    explicit FinishedProcess(QByteArray output) : output_(std::move(output)) {}
    // Moves the output out, so a second call returns an empty array.
    QByteArray Wait() override { return std::move(output_); }

  private:
    QByteArray output_;
};

}  // namespace

std::optional<QByteArray> RunningProcess::WaitUntil(std::chrono::steady_clock::time_point) {
    return Wait();
}

std::unique_ptr<RunningProcess> ProcessRunner::Start(const QString& program,
                                                     const QStringList& arguments) {
    return std::make_unique<FinishedProcess>(Run(program, arguments));
}

}  // namespace rb
