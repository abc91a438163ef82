/*
 * HttpExchange carries a single post from look-up through connection, write and reply parsing;
 * HTTPSocket makes a new one for each Post and abandons the one before. Each step of the exchange
 * restarts the idle timer, and its end comes either from Fail or from a complete reply in
 * Evaluate. The finished_ flag lets only the first of these raise an event. Events are queued
 * through Raise and reach the socket only while the exchange is still current and not abandoned.
 */
#include "platform/ui/HTTPSocket.h"

#include <QTimer>

#include "platform/net/NetworkModule.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Window.h"

namespace rb {

// One post: look-up, connection, request and reply. It lives until the next Post or the
// socket's end; once finished or abandoned it does nothing more.
class HttpExchange : public QObject {
  public:
    HttpExchange(HTTPSocket& owner, QString url)
        : QObject(&owner), owner_(owner), url_(std::move(url)) {
        idle_.setSingleShot(true);
        connect(&idle_, &QTimer::timeout, this, [this] {
            // Before the look-up has answered, silence counts as a missing host; after it, as a
            // lost connection.
            Fail(resolved_ ? HTTPSocket::kErrorConnectionLost : HTTPSocket::kErrorHostNotFound);
        });
    }

    ~HttpExchange() override { Abandon(); }

    void Start() {
        Touch();
        // An address that cannot be parsed is reported as a missing host, and no look-up is made.
        if (!ParseHttpAddress(url_, &address_)) {
            Fail(HTTPSocket::kErrorHostNotFound);
            return;
        }
        // The request is built here from the body set at this moment, so a SetPostContent or
        // SetFormData call made later changes only the next Post.
        request_ = BuildPostRequest(address_, owner_.contentType_, owner_.content_);
        NameResolver& resolver =
            owner_.resolver_ != nullptr ? *owner_.resolver_ : CurrentNameResolver();
        resolver.LookupHost(address_.host, this,
                            [this](const QString& address) { Resolved(address); });
    }

    void Abandon() {
        finished_ = true;
        abandoned_ = true;
        Stop();
    }

  private:
    void Resolved(const QString& text) {
        // A look-up that answers after a failure, a timeout or an abandon is ignored.
        if (finished_) return;
        resolved_ = true;
        // An empty answer means the look-up failed.
        if (text.isEmpty()) {
            Fail(HTTPSocket::kErrorHostNotFound);
            return;
        }
        Touch();
        TcpStream::Handlers handlers;
        handlers.connected = [this] {
            Touch();
            Raise([](HTTPSocket& s) { s.Event_Connected(); });
            socket_->Write(request_);
        };
        handlers.written = [this] { Touch(); };
        handlers.readable = [this] {
            Touch();
            received_ += socket_->ReadAll();
            Evaluate(false);
        };
        handlers.ended = [this](bool orderly) {
            // A connection that is reset or refused fails the post; an orderly close reads the
            // last bytes and parses with closed set, so a reply that only ends with the connection
            // can still complete.
            if (!orderly) {
                Fail(HTTPSocket::kErrorConnectionLost);
                return;
            }
            received_ += socket_->ReadAll();
            Evaluate(true);
        };
        // Bytes are taken in bounded steps, so a flood is refused before it fills memory.
        socket_ = CurrentNetworkModule().NewStream(std::move(handlers), 256 * 1024);
        if (!socket_) {
            Fail(HTTPSocket::kErrorConnectionLost);
            return;
        }
        if (!socket_->Connect(text, address_.port)) Fail(HTTPSocket::kErrorHostNotFound);
    }

    void Evaluate(bool closed) {
        if (finished_) return;
        // Nothing can change until the announced length is there.
        if (!closed && received_.size() < expectedSize_) return;
        HttpReply reply = ReadHttpReply(received_, closed);
        switch (reply.state) {
            case HttpReply::State::Incomplete:
                expectedSize_ = reply.expectedSize;
                return;
            case HttpReply::State::Malformed:
            case HttpReply::State::TooLarge:
                Fail(HTTPSocket::kErrorConnectionLost);
                return;
            case HttpReply::State::Complete:
                break;
        }
        // finished_ is set before Stop aborts the socket, so any ended handler that the abort
        // triggers returns at once.
        finished_ = true;
        Stop();
        received_.clear();
        // The url and the reply are moved into the event, so the handler reads nothing from the
        // exchange.
        Raise([url = url_, reply = std::move(reply)](HTTPSocket& s) {
            s.Event_PageReceived(url, reply.status, reply.headers, reply.body);
        });
    }

    void Fail(int code) {
        if (finished_) return;
        finished_ = true;
        Stop();
        Raise([code](HTTPSocket& s) { s.Event_Error(code); });
    }

    // The single-shot timer is restarted on each sign of life, so the timeout measures silence and
    // not the total time.
    void Touch() { idle_.start(owner_.idleTimeoutMs_); }

    void Stop() {
        idle_.stop();
        if (socket_) socket_->Abort();
    }

    // Events reach the handlers from the event loop, outside any socket signal, and only while
    // this exchange is still the socket's current one.
    void Raise(std::function<void(HTTPSocket&)> event) {
        QTimer::singleShot(0, &owner_,
                           [self = QPointer<HttpExchange>(this), event = std::move(event)] {
                               // The event is dropped if the exchange has been deleted or
                               // abandoned, or if a newer Post has replaced it.
                               if (!self || self->abandoned_ || self->owner_.exchange_ != self)
                                   return;
                               HTTPSocket& owner = self->owner_;
                               Dispatch([&] { event(owner); });
                           });
    }

    HTTPSocket& owner_;
    const QString url_;
    HttpAddress address_;
    QByteArray request_;
    std::unique_ptr<TcpStream> socket_;
    QTimer idle_;
    QByteArray received_;
    qsizetype expectedSize_ = -1;
    bool resolved_ = false;
    bool finished_ = false;
    bool abandoned_ = false;  // events already queued are dropped too
};

HTTPSocket::HTTPSocket(NameResolver* resolver) : resolver_(resolver) {}

HTTPSocket::HTTPSocket(rb::Window& owner, NameResolver* resolver)
    : QObject(&owner), resolver_(resolver), owner_(&owner) {
    connect(&owner, &rb::Window::closed, this, [this] {
        if (exchange_) exchange_->Abandon();
    });
}

HTTPSocket::~HTTPSocket() = default;

void HTTPSocket::SetPostContent(const QByteArray& content, const QString& type) {
    content_ = content;
    contentType_ = type.toUtf8();
}

void HTTPSocket::SetFormData(const FormData& fields) {
    content_ = EncodeForm(fields);
    contentType_ = "application/x-www-form-urlencoded";
}

void HTTPSocket::SetFormData(const Dictionary& fields) {
    FormData form;
    // Keys and values are both turned into text with toString.
    for (const QVariant& key : fields.Keys())
        form.append({key.toString(), fields.Value(key).toString()});
    SetFormData(form);
}

void HTTPSocket::Post(const QString& url) {
    // Abandoning first drops the events the old exchange has already queued; the exchange object
    // itself is deleted later through the event loop.
    if (exchange_) {
        exchange_->Abandon();
        exchange_->deleteLater();
        exchange_ = nullptr;
    }
    // A window that has closed gets no new exchange, so the post raises no events at all.
    if (owner_ && owner_->Closed()) return;
    exchange_ = new HttpExchange(*this, url);
    exchange_->Start();
}

}  // namespace rb
