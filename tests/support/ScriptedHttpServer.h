#pragma once

#include <sys/socket.h>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

namespace testsupport {

// A server on 127.0.0.1 that reads one whole request (headers and Content-length bytes) per
// connection, keeps its bytes and then runs the test's answer on the connection.
class ScriptedHttpServer {
  public:
    using Answer = std::function<void(QTcpSocket*)>;

    ScriptedHttpServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) Accept(socket);
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    quint16 Port() const { return server_.serverPort(); }
    void SetAnswer(Answer answer) { answer_ = std::move(answer); }
    const QList<QByteArray>& Requests() const { return requests_; }
    int Connections() const { return connections_; }
    void Close() { server_.close(); }

    // Writes `bytes` and closes the connection.
    static Answer Reply(QByteArray bytes) {
        return [bytes](QTcpSocket* s) {
            s->write(bytes);
            s->disconnectFromHost();
        };
    }
    // Writes `bytes` and keeps the connection open.
    static Answer ReplyOpen(QByteArray bytes) {
        return [bytes](QTcpSocket* s) { s->write(bytes); };
    }
    // Reads the request and never answers.
    static Answer Silence() {
        return [](QTcpSocket*) {};
    }
    // Writes `bytes` one at a time, `everyMs` apart, then closes.
    static Answer Trickle(QByteArray bytes, int everyMs = 1) {
        return [bytes, everyMs](QTcpSocket* s) {
            auto* timer = new QTimer(s);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, s, [s, timer, sent, bytes] {
                if (*sent == bytes.size()) {
                    timer->stop();
                    s->disconnectFromHost();
                    return;
                }
                s->write(bytes.mid((*sent)++, 1));
                s->flush();
            });
            timer->start(everyMs);
        };
    }
    // Writes header lines without end, a chunk every millisecond, never the empty line.
    static Answer EndlessHeaders() {
        return [](QTcpSocket* s) {
            s->write("HTTP/1.0 200 OK\r\n");
            auto* timer = new QTimer(s);
            QObject::connect(timer, &QTimer::timeout, s, [s] {
                if (s->state() == QAbstractSocket::ConnectedState)
                    s->write(QByteArray("X-Filler: ") + QByteArray(1000, 'x') + "\r\n");
            });
            timer->start(1);
        };
    }
    // Writes `bytes`, then resets the connection (RST, not an orderly close).
    static Answer ResetAfter(QByteArray bytes) {
        return [bytes](QTcpSocket* s) {
            s->write(bytes);
            s->flush();
            const linger hard{1, 0};
            setsockopt(static_cast<int>(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                       sizeof hard);
            s->abort();
        };
    }

  private:
    void Accept(QTcpSocket* socket) {
        ++connections_;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto received = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QObject::connect(
            socket, &QTcpSocket::readyRead, socket, [this, socket, received, answered] {
                *received += socket->readAll();
                const qsizetype end = received->indexOf("\r\n\r\n");
                if (*answered || end < 0) return;
                const qsizetype at = received->indexOf("Content-length: ");
                const qsizetype length =
                    at < 0 ? 0
                           : received->mid(at + 16, received->indexOf("\r\n", at) - at - 16)
                                 .toLongLong();
                if (received->size() < end + 4 + length) return;
                *answered = true;
                requests_ << *received;
                if (answer_) answer_(socket);
            });
    }

    QTcpServer server_;
    Answer answer_;
    QList<QByteArray> requests_;
    int connections_ = 0;
};

}  // namespace testsupport
