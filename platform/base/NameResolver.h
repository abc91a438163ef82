#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace rb {

// Host-name look-up without blocking the caller.
class NameResolver {
  public:
    virtual ~NameResolver() = default;

    // Looks `host` up. `done` receives one address of the host as text ("192.0.2.7"), or an
    // empty text when the name cannot be resolved. It runs later on `context`'s thread through
    // its event loop, never inside this call, at most once, and not at all once `context` has
    // been destroyed.
    virtual void LookupHost(const QString& host, QObject* context,
                            std::function<void(const QString& address)> done) = 0;
};

// The installed resolver, else the network module's (platform/net/NetworkModule.cpp).
NameResolver& CurrentNameResolver();

}  // namespace rb
