#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include "platform/base/NameResolver.h"

// Answers from a table: a host with an address resolves, any other does not. Answers come
// through the event loop after the host's delay (0 unless set); silent hosts never answer.
class FakeNameResolver : public rb::NameResolver {
  public:
    QHash<QString, QString> addresses;
    QHash<QString, int> delaysMs;
    QSet<QString> silent;
    QStringList asked;  // every host looked up, in order

    void LookupHost(const QString& host, QObject* context,
                    std::function<void(const QString& address)> done) override {
        asked << host;
        if (silent.contains(host)) return;
        QTimer::singleShot(
            delaysMs.value(host, 0), context,
            [done = std::move(done), answer = addresses.value(host)] { done(answer); });
    }
};
