/*
 * Turns the update check's request and the helper's answer into bytes and back. The request is one
 * QDataStream record. The answer is a run of framed events, each a kind byte and a four-byte
 * length ahead of a QDataStream payload, so a reader can tell a partial event from a complete one.
 * Both decoders refuse oversized input before parsing it.
 */
#include "platform/update/FeedWire.h"

#include <QDataStream>
#include <QIODevice>

#include "platform/update/Appcast.h"

namespace rb::feedwire {

namespace {

constexpr quint32 kRequestMagic = 0x4B414631;  // "KAF1"
constexpr qsizetype kMaxRequest = 64 * 1024;
// The framing of an event: kind, then the payload's length (big-endian, 4 bytes).
constexpr qsizetype kEventHead = 5;
// A Data payload is its bytes plus QDataStream's length; the other events stay far below.
constexpr quint32 kMaxPayload = kMaxData + 64 * 1024;

}  // namespace

QByteArray EncodeRequest(const FeedRequest& request) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    // The order here must match DecodeRequest field for field; the timeout travels as qint64
    // milliseconds.
    out << kRequestMagic << request.url.toEncoded() << request.userAgent << request.accept
        << static_cast<qint64>(request.timeout.count());
    return bytes;
}

std::optional<FeedRequest> DecodeRequest(const QByteArray& bytes) {
    if (bytes.size() > kMaxRequest) return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    QByteArray url;
    FeedRequest request;
    qint64 timeoutMs = 0;
    in >> magic >> url >> request.userAgent >> request.accept >> timeoutMs;
    // Trailing bytes, a wrong magic or a zero or negative timeout reject the whole request.
    if (in.status() != QDataStream::Ok || !in.atEnd() || magic != kRequestMagic || timeoutMs <= 0)
        return std::nullopt;
    request.url = QUrl::fromEncoded(url, QUrl::StrictMode);
    if (!IsWebUrl(request.url)) return std::nullopt;
    request.timeout = std::chrono::milliseconds(timeoutMs);
    return request;
}

QByteArray Encode(const Event& event) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    switch (event.kind) {
        case Event::Kind::Data:
            // Longer data is cut to kMaxData, since Decode rejects any Data payload above that
            // size.
            out << event.data.left(kMaxData);
            break;
        case Event::Kind::End:
            out << event.noAnswer << event.errorText;
            // An End payload carries its own fields followed by the head fields, so the end also
            // brings status, redirect target and length.
            [[fallthrough]];
        case Event::Kind::Head:
            out << static_cast<qint32>(event.status) << event.redirectTarget.toEncoded()
                << event.contentLength;
            break;
    }
    QByteArray framed;
    QDataStream head(&framed, QIODevice::WriteOnly);
    // The frame head needs no stream version: a byte and a big-endian quint32 encode alike. A
    // 10-byte Data event gives a payload of 14 bytes (4-byte length plus data) and a frame of 19.
    head << static_cast<quint8>(event.kind) << static_cast<quint32>(payload.size());
    return framed + payload;
}

bool Decode(QByteArray& buffer, QList<Event>& events) {
    qsizetype used = 0;
    bool ok = true;
    while (buffer.size() - used >= kEventHead) {
        QDataStream head(buffer.mid(used, kEventHead));
        quint8 kind = 0;
        quint32 length = 0;
        head >> kind >> length;
        // An announced length above kMaxPayload fails at once rather than waiting for bytes that
        // would never be accepted.
        if (length > kMaxPayload) {
            ok = false;
            break;
        }
        // The payload is not complete yet, so this event stays in the buffer, head included, for
        // the next call.
        if (buffer.size() - used - kEventHead < static_cast<qsizetype>(length)) break;
        QDataStream in(buffer.mid(used + kEventHead, length));
        in.setVersion(QDataStream::Qt_6_4);
        Event event;
        event.kind = static_cast<Event::Kind>(kind);
        qint32 status = 0;
        QByteArray target;
        switch (event.kind) {
            case Event::Kind::Data:
                in >> event.data;
                break;
            case Event::Kind::End:
                in >> event.noAnswer >> event.errorText;
                [[fallthrough]];
            case Event::Kind::Head:
                in >> status >> target >> event.contentLength;
                event.status = status;
                event.redirectTarget = QUrl::fromEncoded(target);
                break;
            default:
                in.setStatus(QDataStream::ReadCorruptData);
        }
        if (in.status() != QDataStream::Ok || !in.atEnd() || event.data.size() > kMaxData) {
            ok = false;
            break;
        }
        events.append(std::move(event));
        used += kEventHead + length;
    }
    // Only accepted events are removed; on failure the malformed event stays at the front.
    buffer.remove(0, used);
    return ok;
}

}  // namespace rb::feedwire
