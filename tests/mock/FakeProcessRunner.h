#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/base/ProcessRunner.h"

// A runner that starts nothing: it notes each call and answers from `outputs` (keyed by the
// last argument, the examined path for `file`), else from `answer`, else with `fallback`.
class FakeProcessRunner : public rb::ProcessRunner {
  public:
    struct Call {
        QString program;
        QStringList arguments;
    };

    QHash<QString, QByteArray> outputs;
    std::function<QByteArray(const QString&, const QStringList&)> answer;
    QByteArray fallback;
    std::vector<Call> calls;

    QByteArray Run(const QString& program, const QStringList& arguments) override {
        calls.push_back({program, arguments});
        const QString key = arguments.isEmpty() ? QString() : arguments.last();
        if (auto it = outputs.constFind(key); it != outputs.constEnd()) return *it;
        if (answer) return answer(program, arguments);
        return fallback;
    }
};
