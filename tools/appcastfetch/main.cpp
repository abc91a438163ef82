// AppcastFetch: carries out one GET of the update check for Kelvaro, so that TLS, proxy and
// Kerberos libraries and the network threads stay out of the program's own process. It reads
// the request from standard input and streams the answer to standard output
// (platform/update/FeedWire.h); redirects are reported, never followed. It stops passing on a
// body after the largest appcast the program accepts and exits with 2 on a malformed request.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <cerrno>
#include <optional>

#include "platform/update/Appcast.h"
#include "platform/update/FeedWire.h"
#include "platform/update/NetworkFeedTransport.h"

namespace {

using rb::feedwire::Event;

// A program that has gone away ends this one (SIGPIPE, or the write error).
void Send(const Event& event) {
    const QByteArray bytes = rb::feedwire::Encode(event);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done,
                                  static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(1);
        done += n;
    }
}

bool Blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) >= 0;
}

// All of standard input, when it holds at most `maxBytes`.
std::optional<QByteArray> ReadInput(qsizetype maxBytes) {
    QByteArray input;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return input;
        input.append(buffer, n);
        if (input.size() > maxBytes) return std::nullopt;
    }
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

    // The pipes may come non-blocking; this program has nothing else to do meanwhile.
    if (!Blocking(STDIN_FILENO) || !Blocking(STDOUT_FILENO)) return 2;
    const std::optional<QByteArray> input = ReadInput(64 * 1024);
    const std::optional<rb::FeedRequest> request =
        input ? rb::feedwire::DecodeRequest(*input) : std::nullopt;
    if (!request) return 2;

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
            Send(event);
            passedOn += event.data.size();
        }
        // The program refuses the appcast by now.
        if (passedOn > rb::kMaxAppcastBytes) _exit(0);
    };
    QObject::connect(reply, &rb::FeedReply::metaDataChanged,
                     [&] { Send(Described(Event::Kind::Head, *reply)); });
    QObject::connect(reply, &rb::FeedReply::readyRead, passOn);
    QObject::connect(reply, &rb::FeedReply::finished, [&] {
        passOn();
        Event end = Described(Event::Kind::End, *reply);
        end.noAnswer = reply->NoAnswer();
        end.errorText = reply->ErrorText();
        Send(end);
        QCoreApplication::quit();
    });
    const int code = QCoreApplication::exec();
    delete reply;
    return code;
}
