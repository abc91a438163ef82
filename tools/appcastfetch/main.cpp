// AppcastFetch: carries out one GET of the update check for Kelvaro, so that TLS, proxy and
// Kerberos libraries and the network threads stay out of the program's own process. It reads
// the request from standard input and streams the answer to standard output
// (platform/update/FeedWire.h); redirects are reported, never followed. It stops passing on a
// body after the largest appcast the program accepts and exits with 2 on a malformed request.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <cstdio>

#include "platform/update/Appcast.h"
#include "platform/update/FeedWire.h"
#include "platform/update/NetworkFeedTransport.h"

namespace {

using rb::feedwire::Event;

void Send(QFile& out, const Event& event) {
    const QByteArray bytes = rb::feedwire::Encode(event);
    // A program that has gone away ends this one (SIGPIPE).
    if (out.write(bytes) != bytes.size()) _exit(1);
}

Event Described(Event::Kind kind, const rb::FeedReply& reply) {
    Event event;
    event.kind = kind;
    event.status = reply.Status();
    event.redirectTarget = reply.RedirectTarget();
    event.contentLength = reply.ContentLength();
    return event;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's messages would reach the program's log through the shared standard error.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication app(argc, argv);

    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return 2;
    const std::optional<rb::FeedRequest> request =
        rb::feedwire::DecodeRequest(in.read(64 * 1024 + 1));
    if (!request) return 2;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)) return 2;

    QNetworkAccessManager manager;
    // Bounds what waits here while the program is busy.
    rb::NetworkFeedTransport transport(&manager, rb::feedwire::kMaxData);
    rb::FeedReply* reply = transport.Get(*request);
    qint64 passedOn = 0;
    const auto passOn = [&] {
        for (QByteArray data = reply->ReadAll(); !data.isEmpty();
             data.remove(0, rb::feedwire::kMaxData)) {
            Event event;
            event.kind = Event::Kind::Data;
            event.data = data.left(rb::feedwire::kMaxData);
            Send(out, event);
            passedOn += event.data.size();
        }
        // The program refuses the appcast by now.
        if (passedOn > rb::kMaxAppcastBytes) _exit(0);
    };
    QObject::connect(reply, &rb::FeedReply::metaDataChanged,
                     [&] { Send(out, Described(Event::Kind::Head, *reply)); });
    QObject::connect(reply, &rb::FeedReply::readyRead, passOn);
    QObject::connect(reply, &rb::FeedReply::finished, [&] {
        passOn();
        Event end = Described(Event::Kind::End, *reply);
        end.noAnswer = reply->NoAnswer();
        end.errorText = reply->ErrorText();
        Send(out, end);
        QCoreApplication::quit();
    });
    const int code = QCoreApplication::exec();
    delete reply;
    return code;
}
