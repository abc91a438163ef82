#pragma once

#include <QList>
#include <utility>

#include "platform/update/FeedTransport.h"

// Update-check GETs that never reach the network: each is recorded and stays unanswered until
// it is aborted, which ends it with no answer.
class FakeFeedTransport : public rb::FeedTransport {
  public:
    QList<rb::FeedRequest> requests;

    rb::FeedReply* Get(const rb::FeedRequest& request) override {
        requests << request;
        return new Reply;
    }

  private:
    class Reply : public rb::FeedReply {
      public:
        int Status() const override { return 0; }
        QUrl RedirectTarget() const override { return {}; }
        qint64 ContentLength() const override { return -1; }
        QByteArray ReadAll() override { return {}; }
        bool NoAnswer() const override { return true; }
        QString ErrorText() const override { return {}; }
        void Abort() override {
            if (!std::exchange(ended_, true)) Q_EMIT finished();
        }

      private:
        bool ended_ = false;
    };
};
