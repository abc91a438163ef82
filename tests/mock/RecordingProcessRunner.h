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
    // The paths `file` was given, over all calls in order: what follows "--".
    QStringList Examined() const {
        QStringList paths;
        for (const QStringList& call : calls)
            if (const qsizetype end = call.indexOf(QStringLiteral("--")); end >= 0)
                paths += call.mid(end + 1);
        return paths;
    }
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
