/*
 * Turns a host name into one address string with QHostInfo. An empty name or a failed look-up
 * answers an empty string, always from the event loop.
 */
#include "platform/networkplugin/HostInfoResolver.h"

#include <QHostInfo>
#include <QTimer>

namespace rb {

void HostInfoResolver::LookupHost(const QString& host, QObject* context,
                                  std::function<void(const QString& address)> done) {
    if (host.isEmpty()) {
        // QHostInfo answers an empty name at once, inside the call.
        QTimer::singleShot(0, context, [done = std::move(done)] { done(QString()); });
        return;
    }
    QHostInfo::lookupHost(host, context, [done = std::move(done)](const QHostInfo& info) {
        QString answer;
        if (info.error() == QHostInfo::NoError) {
            for (const QHostAddress& address : info.addresses()) {
                if (answer.isEmpty()) answer = address.toString();
                if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                    answer = address.toString();
                    break;
                }
            }
        }
        done(answer);
    });
}

}  // namespace rb
