#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/base/Dictionary.h"
#include "platform/base/NameResolver.h"
#include "platform/base/Runtime.h"
#include "platform/net/HttpWire.h"

namespace rb {

class HttpExchange;
class Window;

// An HTTP/1.0 client for form posts. It sends exactly the request of BuildPostRequest (no
// proxy, no redirects, no keep-alive) and raises its events on the main thread through the
// event loop, like every framework event.
class HTTPSocket : public QObject {
  public:
    // The host could not be resolved.
    static constexpr int kErrorHostNotFound = 103;
    // Refused, reset or closed before the reply was complete, nothing received for the idle
    // timeout, or a reply that is no HTTP or over the size limits.
    static constexpr int kErrorConnectionLost = 102;

    // `resolver` (not owned) looks the host up; nullptr takes CurrentNameResolver() of the
    // moment Post is called.
    explicit HTTPSocket(NameResolver* resolver = nullptr);
    // A socket of `owner`: a post in progress is abandoned when the window closes, a Post
    // after that does nothing, and the socket is deleted with the window.
    explicit HTTPSocket(rb::Window& owner, NameResolver* resolver = nullptr);
    ~HTTPSocket() override;

    // The raw body and its content type for the next Post; clears the form data.
    void SetPostContent(const QByteArray& content, const QString& type);
    // The body becomes the form encoding of `fields` with the type
    // "application/x-www-form-urlencoded".
    void SetFormData(const FormData& fields);
    // The same with the dictionary's entries as text, in the order they were added.
    void SetFormData(const Dictionary& fields);
    // Starts posting the body to `url` ("http://host[:port]/path") and returns at once. A Post
    // in progress is abandoned: none of its events arrive afterwards.
    void Post(const QString& url);

    // How long the socket waits for the next sign of life (look-up answer, connection, bytes
    // sent or received) before it gives up with kErrorConnectionLost. 60 s unless changed.
    void SetIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
    int IdleTimeout() const { return idleTimeoutMs_; }

    // The connection is made; the request is written next.
    virtual void Event_Connected() {
        if (OnConnected) OnConnected(*this);
    }
    // The post failed with kErrorHostNotFound or kErrorConnectionLost.
    virtual void Event_Error(int code) {
        if (OnError) OnError(*this, code);
    }
    // The whole reply has arrived; `content` is the body as received.
    virtual void Event_PageReceived(const QString& url, int httpStatusCode,
                                    const InternetHeaders& headers, const QByteArray& content) {
        if (OnPageReceived) OnPageReceived(*this, url, httpStatusCode, headers, content);
    }
    std::function<void(HTTPSocket&)> OnConnected;
    std::function<void(HTTPSocket&, int)> OnError;
    std::function<void(HTTPSocket&, const QString&, int, const InternetHeaders&, const QByteArray&)>
        OnPageReceived;

  private:
    friend class HttpExchange;

    NameResolver* resolver_;
    QPointer<rb::Window> owner_;
    QByteArray content_;
    QByteArray contentType_;
    int idleTimeoutMs_ = 60000;
    QPointer<HttpExchange> exchange_;
    LiveObject live_;
};

}  // namespace rb
