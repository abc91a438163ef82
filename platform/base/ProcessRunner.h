#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rb {

// Runs another program with an argument vector; no shell ever reads the arguments.
class ProcessRunner {
  public:
    virtual ~ProcessRunner() = default;

    // Runs `program` (looked up in PATH when it holds no slash) with `arguments`, with an
    // empty standard input, waits for it to end and returns all it wrote to standard output
    // and standard error, interleaved as written. A program that cannot be started gives an
    // empty output; the exit status is not reported.
    virtual QByteArray Run(const QString& program, const QStringList& arguments) = 0;
};

// The runner in use (Services::processRunner), else the real one.
ProcessRunner& CurrentProcessRunner();

}  // namespace rb
