/*
 * Adapts a QNetworkReply to FeedReply. The three signals are forwarded one to one, and each query
 * reads the reply's attribute, header or error on demand, so the wrapper holds nothing but the
 * reply.
 */
#include "platform/update/NetworkFeedTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace rb {

namespace {

class NetworkFeedReply : public FeedReply {
  public:
    explicit NetworkFeedReply(QNetworkReply* reply) : reply_(reply) {
        connect(reply, &QNetworkReply::metaDataChanged, this, &FeedReply::metaDataChanged);
        connect(reply, &QNetworkReply::readyRead, this, &FeedReply::readyRead);
        connect(reply, &QNetworkReply::finished, this, &FeedReply::finished);
    }
    // The manager deletes its replies when it goes; this may be later.
    ~NetworkFeedReply() override {
        // The QPointer is null once the manager has deleted the reply. Otherwise the reply is
        // disconnected before abort, so its finished is not forwarded from a wrapper being
        // destroyed.
        if (!reply_) return;
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
    }

    int Status() const override {
        // toInt gives 0 while the attribute is unset, as the interface promises before the head.
        return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    QUrl RedirectTarget() const override {
        return reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    }
    qint64 ContentLength() const override {
        bool ok = false;
        const qlonglong length =
            reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // A missing or non-numeric header leaves ok false, giving -1.
        return ok ? length : -1;
    }
    QByteArray ReadAll() override { return reply_->readAll(); }
    bool NoAnswer() const override {
        // An abort and a timeout count as no answer; any other error is an answer with an error
        // text.
        return reply_->error() == QNetworkReply::OperationCanceledError ||
               reply_->error() == QNetworkReply::TimeoutError;
    }
    QString ErrorText() const override {
        return reply_->error() == QNetworkReply::NoError ? QString() : reply_->errorString();
    }
    void Abort() override { reply_->abort(); }

  private:
    QPointer<QNetworkReply> reply_;
};

}  // namespace

NetworkFeedTransport::NetworkFeedTransport(QNetworkAccessManager* manager, qint64 readBufferSize)
    : manager_(manager), readBufferSize_(readBufferSize) {}

FeedReply* NetworkFeedTransport::Get(const FeedRequest& feed) {
    QNetworkRequest request(feed.url);
    // With the manual policy, a 3xx answer finishes the reply with its Location in the redirect
    // attribute instead of being followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(feed.timeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, feed.userAgent);
    request.setRawHeader("Accept", feed.accept);
    QNetworkReply* reply = manager_->get(request);
    // With 0, Qt's default of no bound stays; otherwise reading from the network pauses while that
    // many bytes wait unread.
    if (readBufferSize_ > 0) reply->setReadBufferSize(readBufferSize_);
    return new NetworkFeedReply(reply);
}

}  // namespace rb
