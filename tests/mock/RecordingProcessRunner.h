#pragma once

#include <QStringList>

#include "platform/base/ProcessRunner.h"
#include "platform/os/PosixProcessRunner.h"

// Runs programs for real and notes every argument vector, so tests can tell which commands a
// scan ran.
class RecordingProcessRunner : public rb::ProcessRunner {
  public:
    QByteArray Run(const QString& program, const QStringList& arguments) override {
        calls.push_back(QStringList{program} + arguments);
        return real_.Run(program, arguments);
    }
    std::unique_ptr<rb::RunningProcess> Start(const QString& program,
                                              const QStringList& arguments) override {
        calls.push_back(QStringList{program} + arguments);
        return real_.Start(program, arguments);
    }

    int Count() const { return static_cast<int>(calls.size()); }
    // Whether any argument of any call contains `text`.
    bool Ran(const QString& text) const {
        for (const QStringList& call : calls)
            for (const QString& arg : call)
                if (arg.contains(text)) return true;
        return false;
    }

    std::vector<QStringList> calls;

  private:
    rb::PosixProcessRunner real_;
};
