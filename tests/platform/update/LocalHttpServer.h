/*
 * Serves canned answers over loopback for update-check tests. Route fills a table by path. Each
 * accepted socket gathers bytes until the request head ends, records the path and the head once,
 * then Answer writes a reply shaped by the Response flags. Replies can be plain, a redirect, a
 * hang with no answer, a body with no length, or a drip of one byte per tick.
 */
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace rb::test {

// A tiny HTTP/1.0-style server on 127.0.0.1 for update checks: one request per connection,
// answers from a table of paths (404 for the rest).
class LocalHttpServer {
  public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray location;   // Location header, for redirects
        bool hang = false;     // read the request, never answer
        bool endless = false;  // no length, connection kept open: the body never ends
        int dripMs = 0;        // the body one byte at a time, this far apart

        static Response Ok(QByteArray body) { return WithStatus(200, std::move(body)); }
        static Response WithStatus(int status, QByteArray body = {}) {
            Response r;
            r.status = status;
            r.body = std::move(body);
            return r;
        }
        static Response Redirect(QByteArray location) {
            Response r = WithStatus(302);
            r.location = std::move(location);
            return r;
        }
        static Response Endless(QByteArray body) {
            Response r = Ok(std::move(body));
            r.endless = true;
            return r;
        }
        static Response Drip(QByteArray body, int intervalMs) {
            Response r = Ok(std::move(body));
            r.dripMs = intervalMs;
            return r;
        }
        static Response Hang() {
            Response r;
            r.hang = true;
            return r;
        }
    };

    LocalHttpServer() {
        // Drains every pending connection per signal, since several can queue before it fires.
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) Accept(socket);
        });
        // Port 0 lets the system pick a free port, which Base puts into the URL; IsListening tells
        // whether binding worked.
        server_.listen(QHostAddress::LocalHost, 0);
    }

    bool IsListening() const { return server_.isListening(); }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void Route(const QString& path, Response response) { routes_[path] = std::move(response); }
    // The paths asked for, in order.
    const QStringList& Requests() const { return requests_; }
    // The request heads as received, in order.
    const QList<QByteArray>& Heads() const { return heads_; }

  private:
    void Accept(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // The request may arrive in pieces, so the bytes so far live in a dynamic property of
            // the socket and go away with it.
            QByteArray request = socket->property("request").toByteArray() + socket->readAll();
            socket->setProperty("request", request);
            // The answered flag keeps bytes after the head, such as a body, from producing a
            // second answer.
            if (!request.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
            socket->setProperty("answered", true);
            // The path is the second word of the request line: "GET /a HTTP/1.0" gives "/a". A
            // one-word line gives an empty path, which falls to 404 unless routed.
            const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
            const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
            requests_ << path;
            // indexOf + 4 keeps the blank line that ends the head.
            heads_ << request.left(request.indexOf("\r\n\r\n") + 4);
            Answer(socket, routes_.value(path, Response::WithStatus(404, "not found")));
        });
    }

    static void Answer(QTcpSocket* socket, const Response& r) {
        // A hang writes nothing, so the socket stays open until the client gives up or closes it.
        if (r.hang) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) +
                          " Status\r\n"
                          "Content-Type: application/rss+xml\r\nConnection: close\r\n";
        // With no Content-Length and no disconnect, an endless reply leaves the client unable to
        // tell where the body ends.
        if (!r.endless) head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        if (!r.location.isEmpty()) head += "Location: " + r.location + "\r\n";
        // The head goes out at once. The timer, owned by the socket, writes one byte per tick from
        // its own copy of the body and keeps running until the socket is deleted. The connection
        // is left for the client to close once Content-Length bytes have arrived.
        if (r.dripMs > 0) {
            socket->write(head + "\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, body = r.body]() mutable {
                socket->write(body.left(1));
                body.remove(0, 1);
            });
            timer->start(r.dripMs);
            return;
        }
        socket->write(head + "\r\n" + r.body);
        // Plain replies end the connection after writing, as the Connection: close header
        // announces.
        if (!r.endless) socket->disconnectFromHost();
    }

    QHash<QString, Response> routes_;
    QStringList requests_;
    QList<QByteArray> heads_;
    QTcpServer server_;  // last: its sockets go before the tables they use
};

}  // namespace rb::test
