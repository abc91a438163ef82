#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtPlugin>
#include <functional>
#include <memory>

#include "platform/base/NameResolver.h"

namespace rb {

// One TCP connection to a numeric address. Its handlers run on the thread that made it, from
// the event loop, never inside one of its calls, and not at all once Abort has run.
class TcpStream {
  public:
    struct Handlers {
        std::function<void()> connected;
        std::function<void()> written;   // some bytes went out
        std::function<void()> readable;  // bytes wait in ReadAll
        // The connection is over: `orderly` when the peer closed it, false when it failed
        // (refused, reset, unreachable). Bytes that arrived before may still wait in ReadAll.
        std::function<void(bool orderly)> ended;
    };
    virtual ~TcpStream() = default;
    // Starts connecting; false, and no handler runs, when `address` is no IPv4 or IPv6
    // address.
    virtual bool Connect(const QString& address, quint16 port) = 0;
    virtual void Write(const QByteArray& bytes) = 0;
    // What has arrived and not been taken yet.
    virtual QByteArray ReadAll() = 0;
    virtual void Abort() = 0;
};

// What the program does on the network in its own process. QtNetwork and the libraries behind
// it (Kerberos, the proxy library, ...) load with the module, so a start that never reaches the
// network never pays for them.
class NetworkModule {
  public:
    virtual ~NetworkModule() = default;
    // The system's resolver.
    virtual NameResolver& Resolver() = 0;
    // A connection that holds at most `readBufferSize` bytes unread before it stops reading;
    // nullptr when no connection can be made at all.
    virtual std::unique_ptr<TcpStream> NewStream(TcpStream::Handlers handlers,
                                                 qint64 readBufferSize) = 0;
};

// The installed module, else the bundle's (BundleNetworkModule).
NetworkModule& CurrentNetworkModule();

// The module in the bundle's Contents/PlugIns, opened on first use. When it cannot be opened
// (a warning says why), look-ups answer "unresolved" and NewStream gives nullptr, as without a
// network.
class BundleNetworkModule final : public NetworkModule {
  public:
    NameResolver& Resolver() override;
    std::unique_ptr<TcpStream> NewStream(TcpStream::Handlers handlers,
                                         qint64 readBufferSize) override;

  private:
    NetworkModule* Opened();
    NetworkModule* module_ = nullptr;
    bool tried_ = false;
};

}  // namespace rb

#define RB_NETWORK_MODULE_IID "example.brisanthe.kelvaro.NetworkModule/1"
Q_DECLARE_INTERFACE(rb::NetworkModule, RB_NETWORK_MODULE_IID)
