/*
 * Checks the feed wire format. A FeedRequest encoded and decoded must come back equal field by
 * field. Decoding must refuse extra or missing bytes, an empty buffer, file, ftp and relative
 * addresses, and a zero timeout. Events encoded into one stream are fed to Decode in slices of 1,
 * 7 and the whole length, each giving the same three events; malformed streams make Decode return
 * false.
 */
#include <gtest/gtest.h>

#include "platform/update/FeedWire.h"

namespace rb::feedwire {
namespace {

using namespace Qt::StringLiterals;

TEST(FeedWire, RequestsRoundTripAndOnlyWebAddressesPass) {
    FeedRequest request;
    // Credentials, a query with an escape and a non-ASCII user agent check that the round trip
    // keeps every part intact.
    request.url = QUrl(u"https://user:pw@k.example/appcast.xml?a=b%20c"_s);
    request.userAgent = u"Kelvaro/1.0 ü"_s;
    request.accept = "application/rss+xml";
    request.timeout = std::chrono::milliseconds(1234);
    const std::optional<FeedRequest> back = DecodeRequest(EncodeRequest(request));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->url, request.url);
    EXPECT_EQ(back->userAgent, request.userAgent);
    EXPECT_EQ(back->accept, request.accept);
    EXPECT_EQ(back->timeout, request.timeout);

    EXPECT_FALSE(DecodeRequest(EncodeRequest(request) + "x")) << "trailing bytes";
    EXPECT_FALSE(DecodeRequest(EncodeRequest(request).chopped(1))) << "cut short";
    EXPECT_FALSE(DecodeRequest({}));
    for (const QString& url : {u"file:///etc/passwd"_s, u"ftp://k.example/a"_s, u"/relative"_s}) {
        FeedRequest other = request;
        other.url = QUrl(url);
        EXPECT_FALSE(DecodeRequest(EncodeRequest(other))) << url.toStdString();
    }
    FeedRequest noTimeout = request;
    noTimeout.timeout = std::chrono::milliseconds(0);
    // A zero timeout is refused just as the bad addresses above are.
    EXPECT_FALSE(DecodeRequest(EncodeRequest(noTimeout)));
}

TEST(FeedWire, EventsArriveWholeWhateverTheReadsSplitThemInto) {
    Event head;
    head.kind = Event::Kind::Head;
    head.status = 302;
    head.redirectTarget = QUrl(u"/moved?x=1"_s);
    head.contentLength = 12;
    Event data;
    data.kind = Event::Kind::Data;
    // A data payload of exactly kMaxData bytes sits at the edge of what the format carries.
    data.data = QByteArray(kMaxData, 'x');
    Event end;
    end.kind = Event::Kind::End;
    end.status = 302;
    end.redirectTarget = head.redirectTarget;
    end.errorText = u"Host k.example not found"_s;
    const QByteArray stream = Encode(head) + Encode(data) + Encode(end);

    for (const qsizetype step : {qsizetype(1), qsizetype(7), stream.size()}) {
        SCOPED_TRACE(step);
        QByteArray buffer;
        QList<Event> events;
        // Decode takes whole events from the front of buffer and leaves a partial tail for the
        // next call. With step 1 most calls complete nothing, yet each must still return true.
        for (qsizetype i = 0; i < stream.size(); i += step) {
            buffer += stream.mid(i, step);
            ASSERT_TRUE(Decode(buffer, events));
        }
        // After the last slice every byte has been consumed into an event.
        EXPECT_TRUE(buffer.isEmpty());
        ASSERT_EQ(events.size(), 3);
        EXPECT_EQ(events[0].kind, Event::Kind::Head);
        EXPECT_EQ(events[0].status, 302);
        EXPECT_EQ(events[0].redirectTarget, head.redirectTarget);
        EXPECT_EQ(events[0].contentLength, 12);
        EXPECT_EQ(events[1].data, data.data);
        EXPECT_EQ(events[2].kind, Event::Kind::End);
        EXPECT_EQ(events[2].errorText, end.errorText);
        EXPECT_FALSE(events[2].noAnswer);
    }
}

TEST(FeedWire, MalformedStreamsAreRefused) {
    Event noAnswer;
    noAnswer.noAnswer = true;
    const QByteArray end = Encode(noAnswer);
    QByteArray unknownKind = end;
    unknownKind[0] = 'Z';
    QByteArray longerPayload = end;
    // Changes one header byte of a copy, as the case name says, to lengthen the stated payload.
    // The row then pads with one zero byte and appends a valid event, and Decode must still refuse
    // it.
    longerPayload[4] = static_cast<char>(longerPayload[4] + 1);
    const struct {
        const char* name;
        QByteArray stream;
    } cases[] = {
        {"an HTTP answer", "HTTP/1.1 200 OK\r\n\r\n"},
        {"an unknown kind", unknownKind},
        {"a payload with bytes left over", longerPayload + QByteArray(1, '\0') + end},
        {"a huge length", QByteArray("D\x7f\xff\xff\xff", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray buffer = c.stream;
        QList<Event> events;
        // One refusal is enough; the events gathered before it are not checked.
        EXPECT_FALSE(Decode(buffer, events));
    }
}

}  // namespace
}  // namespace rb::feedwire
