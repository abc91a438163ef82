#pragma once

#include <QString>
#include <chrono>

#include "platform/update/FeedTransport.h"

namespace rb {

// GETs carried out by the AppcastFetch helper program (tools/appcastfetch), one process per
// GET, so that TLS, proxy and Kerberos libraries and the network threads never enter the
// program. The helper gets the request on its input and streams the answer back
// (platform/update/FeedWire.h); it dies with the program.
//
// A helper that cannot be started, crashes, ends without an answer, says anything malformed or
// stays silent longer than the request's timeout plus a start-up allowance ends its reply with
// NoAnswer(). Abort kills it.
class HelperFeedTransport : public FeedTransport {
  public:
    // `helper` empty: AppcastFetch beside the running executable (ExecutablePath()).
    explicit HelperFeedTransport(QString helper = {},
                                 std::chrono::milliseconds startAllowance = kStartAllowance);
    FeedReply* Get(const FeedRequest& request) override;

    static constexpr std::chrono::milliseconds kStartAllowance{2000};

  private:
    QString helper_;
    std::chrono::milliseconds startAllowance_;
};

}  // namespace rb
