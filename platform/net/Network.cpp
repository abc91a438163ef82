/*
 * Sends every lookup to the resolver at once and spins a local event loop until all answers have
 * come or the timer fires, filling the answers by index.
 */
#include "platform/net/Network.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <limits>

namespace rb::Network {

QString LookupIPAddress(NameResolver& resolver, const QString& host) {
    // A bound of -1 starts no timer, so this waits for the one answer.
    return LookupIPAddresses(resolver, {host}, -1).value(0);
}

QString LookupIPAddress(const QString& host) {
    return LookupIPAddress(CurrentNameResolver(), host);
}

QStringList LookupIPAddresses(NameResolver& resolver, const QStringList& hosts, int boundMs) {
    // Pre-filled with empty strings, so hosts left unanswered stay empty.
    QStringList answers(hosts.size());
    if (hosts.isEmpty()) return answers;

    // Answers arriving after we return go to `context`, which is gone by then.
    QEventLoop loop;
    QObject context;
    qsizetype pending = hosts.size();
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        resolver.LookupHost(hosts[i], &context, [&, i](const QString& address) {
            answers[i] = address;
            if (--pending == 0) loop.quit();
        });
    }
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (boundMs >= 0) bound.start(boundMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answers;
}

}  // namespace rb::Network
