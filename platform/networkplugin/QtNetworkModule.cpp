/*
 * Backs each TcpStream with a QTcpSocket that the stream owns. The constructor connects the
 * socket's signals to the caller's Handlers, using the socket as context so these connections end
 * with it. errorOccurred and disconnected both pass through End, whose ended_ flag lets only the
 * first of them report `ended`. Abort sets that flag and drops every connection before aborting
 * the socket, so no handler runs afterwards, the destructor's Abort included.
 */
#include "platform/networkplugin/QtNetworkModule.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace rb {

namespace {

class QtTcpStream final : public TcpStream {
  public:
    QtTcpStream(Handlers handlers, qint64 readBufferSize) : handlers_(std::move(handlers)) {
        socket_.setReadBufferSize(readBufferSize);
        QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] {
            if (handlers_.connected) handlers_.connected();
        });
        QObject::connect(&socket_, &QTcpSocket::bytesWritten, &socket_, [this] {
            if (handlers_.written) handlers_.written();
        });
        QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] {
            if (handlers_.readable) handlers_.readable();
        });
        // A peer that closes raises both signals, the error first.
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_,
                         [this](QAbstractSocket::SocketError error) {
                             // A peer's close comes first as RemoteHostClosedError and is reported
                             // as orderly; ended_ then swallows the disconnected that follows.
                             End(error == QAbstractSocket::RemoteHostClosedError);
                         });
        QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_, [this] { End(true); });
    }

    ~QtTcpStream() override { Abort(); }

    bool Connect(const QString& address, quint16 port) override {
        const QHostAddress host(address);
        // QHostAddress accepts only numeric addresses, so a host name parses as null and is
        // refused here with no handler run.
        if (address.isEmpty() || host.isNull()) return false;
        socket_.connectToHost(host, port);
        return true;
    }

    void Write(const QByteArray& bytes) override { socket_.write(bytes); }

    QByteArray ReadAll() override { return socket_.readAll(); }

    void Abort() override {
        ended_ = true;
        socket_.disconnect();
        socket_.abort();
    }

  private:
    void End(bool orderly) {
        if (ended_) return;
        ended_ = true;
        if (handlers_.ended) handlers_.ended(orderly);
    }

    Handlers handlers_;
    QTcpSocket socket_;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<TcpStream> QtNetworkModule::NewStream(TcpStream::Handlers handlers,
                                                      qint64 readBufferSize) {
    return std::make_unique<QtTcpStream>(std::move(handlers), readBufferSize);
}

}  // namespace rb
