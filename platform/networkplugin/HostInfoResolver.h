#pragma once

#include "platform/base/NameResolver.h"

namespace rb {

// The system's resolver (getaddrinfo on Qt's look-up threads). An IPv4 address is preferred
// when the host has both kinds.
class HostInfoResolver : public NameResolver {
  public:
    void LookupHost(const QString& host, QObject* context,
                    std::function<void(const QString& address)> done) override;
};

}  // namespace rb
