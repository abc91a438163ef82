#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include "platform/update/FeedTransport.h"

// What the program and the AppcastFetch helper say to each other through the helper's standard
// input and output. Pure; both sides treat anything malformed as no answer.
namespace rb::feedwire {

// The program writes one request and closes the helper's input.
QByteArray EncodeRequest(const FeedRequest& request);
// nullopt when `bytes` is not exactly one well-formed request with an http(s) address.
std::optional<FeedRequest> DecodeRequest(const QByteArray& bytes);

// The helper answers with a stream of events: the head, body bytes, then the end.
struct Event {
    enum class Kind : quint8 { Head = 'H', Data = 'D', End = 'E' };
    Kind kind = Kind::End;
    int status = 0;             // Head, End
    QUrl redirectTarget;        // Head, End
    qint64 contentLength = -1;  // Head, End
    QByteArray data;            // Data: at most kMaxData bytes
    bool noAnswer = false;      // End
    QString errorText;          // End
};
inline constexpr qsizetype kMaxData = 64 * 1024;

QByteArray Encode(const Event& event);
// Takes the complete events off the front of `buffer` and appends them to `events`; a partial
// one stays. False when the stream is malformed (the events before it are still appended).
bool Decode(QByteArray& buffer, QList<Event>& events);

}  // namespace rb::feedwire
