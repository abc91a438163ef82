#pragma once

#include <QString>
#include <QStringList>

#include "platform/base/NameResolver.h"

// Look-ups that wait for their answers. The caller's event loop keeps running meanwhile
// (timers and sockets go on; user input waits), so a slow name never freezes a window.
namespace rb::Network {

// An address of `host` as text; empty when the name cannot be resolved.
QString LookupIPAddress(NameResolver& resolver, const QString& host);
// The same through CurrentNameResolver().
QString LookupIPAddress(const QString& host);

// Looks all `hosts` up side by side and returns their answers in the same order, after the
// slowest answer or after `boundMs` milliseconds, whichever comes first; a host not answered
// by then counts as unresolved (empty).
QStringList LookupIPAddresses(NameResolver& resolver, const QStringList& hosts, int boundMs);

}  // namespace rb::Network
