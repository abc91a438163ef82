#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/net/HttpWire.h"

// The properties the HTTP fuzzer checks, shared with the regression test. The first byte's
// low bit says the connection is closed, the second where the reply is cut; the rest is the
// reply (and, read as Latin-1, an address). False when a property does not hold.
inline bool HttpReplyInputHolds(const std::uint8_t* data, std::size_t size) {
    using State = rb::HttpReply::State;
    if (size < 2) return true;
    const bool closed = (data[0] & 1) != 0;
    const auto reply =
        QByteArrayView(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    const auto failed = [](State s) { return s == State::Malformed || s == State::TooLarge; };

    const rb::HttpReply whole = rb::ReadHttpReply(reply, closed);
    if (whole.state == State::Complete && whole.body.size() > rb::kMaxReplyBodyBytes) return false;

    // Bytes arriving later never undo a verdict: a reply complete at a cut stays the same
    // reply, a failure stays a failure, and the announced size does complete it.
    const qsizetype cut = reply.size() * data[1] / 255;
    const rb::HttpReply early = rb::ReadHttpReply(reply.first(cut), false);
    const rb::HttpReply late = rb::ReadHttpReply(reply, false);
    if (early.state == State::Complete &&
        (late.state != State::Complete || late.status != early.status || late.body != early.body))
        return false;
    if (failed(early.state) && !failed(late.state)) return false;
    if (early.state == State::Incomplete && early.expectedSize >= 0 &&
        reply.size() >= early.expectedSize && late.state == State::Incomplete)
        return false;

    // An address never smuggles a line break or a blank into the request line or the headers.
    rb::HttpAddress address;
    if (rb::ParseHttpAddress(QString::fromLatin1(reply), &address)) {
        const QByteArray request = rb::BuildPostRequest(address, "text/plain", QByteArray());
        if (request.count("\r\n") != 7 || request.count('\n') != 7 || request.count(' ') != 7)
            return false;
    }
    return true;
}
