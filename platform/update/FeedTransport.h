#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>

namespace rb {

// One GET of the update check.
struct FeedRequest {
    QUrl url;
    QString userAgent;  // without control characters
    QByteArray accept;
    // How long the transfer may stall before it fails.
    std::chrono::milliseconds timeout{30000};
};

// A running GET. Redirects are never followed: a 3xx answer ends it with its target in
// RedirectTarget(). The signals follow QNetworkReply's: metaDataChanged once the head has come,
// readyRead for body bytes, finished exactly once at the end. Main thread only.
class FeedReply : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // The HTTP status; 0 before the head or when there is none.
    virtual int Status() const = 0;
    // The Location of a 3xx answer as sent (possibly relative); invalid when none.
    virtual QUrl RedirectTarget() const = 0;
    // The announced Content-Length; -1 when unknown.
    virtual qint64 ContentLength() const = 0;
    // Body bytes not read yet.
    virtual QByteArray ReadAll() = 0;
    // After finished: nothing was answered in time (the transfer stalled, or whatever carries
    // the request gave up), or the GET was aborted.
    virtual bool NoAnswer() const = 0;
    // After finished: what went wrong in the transfer, as the network library says it; empty
    // when nothing did.
    virtual QString ErrorText() const = 0;
    // Stops a running GET: finished is emitted before this returns. Does nothing once finished.
    virtual void Abort() = 0;

  Q_SIGNALS:
    void metaDataChanged();
    void readyRead();
    void finished();
};

// Starts GETs. The replies are owned by the caller and may outlive the transport's use.
class FeedTransport {
  public:
    virtual ~FeedTransport() = default;
    virtual FeedReply* Get(const FeedRequest& request) = 0;
};

// The transport in use (Services::feedTransport), else the real one: the AppcastFetch helper
// beside the running executable (platform/update/HelperFeedTransport.h).
FeedTransport& CurrentFeedTransport();

}  // namespace rb
