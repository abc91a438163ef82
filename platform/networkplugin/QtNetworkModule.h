#pragma once

#include "platform/net/NetworkModule.h"
#include "platform/networkplugin/HostInfoResolver.h"

namespace rb {

// The network module's work, on QtNetwork: QTcpSocket connections and QHostInfo look-ups. The
// bundle's plug-in serves it; tests use it in their own process.
class QtNetworkModule : public NetworkModule {
  public:
    NameResolver& Resolver() override { return resolver_; }
    std::unique_ptr<TcpStream> NewStream(TcpStream::Handlers handlers,
                                         qint64 readBufferSize) override;

  private:
    HostInfoResolver resolver_;
};

}  // namespace rb
