#pragma once

#include "platform/update/FeedTransport.h"

class QNetworkAccessManager;

namespace rb {

// GETs through a QNetworkAccessManager in this process. The AppcastFetch helper carries the
// update check's GETs this way, so that TLS and the network threads stay out of the program.
class NetworkFeedTransport : public FeedTransport {
  public:
    // `manager` is not owned and must outlive the replies. `readBufferSize` bounds what a reply
    // holds unread (0: no bound).
    explicit NetworkFeedTransport(QNetworkAccessManager* manager, qint64 readBufferSize = 0);
    FeedReply* Get(const FeedRequest& request) override;

  private:
    QNetworkAccessManager* manager_;
    qint64 readBufferSize_;
};

}  // namespace rb
