#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fuzz/HttpReplyCheck.h"
#include "platform/net/HttpWire.h"

namespace {

using State = rb::HttpReply::State;

// Each row pairs UTF-8 text with its exact encoded bytes. The first row fixes the punctuation that
// must become %XX with uppercase hex, and the others fix blanks, line breaks, the percent sign
// itself and the empty string.
TEST(HttpWireTest, FormValueEncodesExactlyTheServersSet) {
    struct Case {
        const char* text;  // UTF-8
        const char* wire;
    } cases[] = {
        {"%&=,/\\][{}`~-_()*^$#!+;<>",
         "%25%26%3D%2C%2F%5C%5D%5B%7B%7D%60%7E%2D%5F%28%29%2A%5E%24%23%21%2B%3B%3C%3E"},
        {"a b  c", "a+b++c"},
        {"one\rtwo\nthree\r\nfour", "one%0Dtwo%0Athree%0D%0Afour"},
        // Left alone: letters, digits, . : ? quotes, apostrophe, @, tab and every non-ASCII byte.
        {"Ab9.:?\"'@|\t", "Ab9.:?\"'@|\t"},
        {"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F\x65+\xE2\x82\xAC"},
        {"100% = 1+1", "100%25+%3D+1%2B1"},
        {"", ""},
    };
    // Text is decoded from UTF-8 first, so multi-byte characters reach EncodeFormValue as QString
    // and must come back as the same bytes. For example, "100% = 1+1" gives 100, %25, +, %3D, +,
    // 1, %2B, 1, where the literal plus has to be escaped or it would read back as a blank.
    for (const Case& c : cases)
        EXPECT_EQ(rb::EncodeFormValue(QString::fromUtf8(c.text)), QByteArray(c.wire)) << c.text;

    // EncodeForm joins name=value pairs with & in the order given and encodes names as well as
    // values, so the name "b c" goes out as "b+c".
    EXPECT_EQ(rb::EncodeForm({{QStringLiteral("text"), QStringLiteral("a&b")}}), "text=a%26b");
    EXPECT_EQ(rb::EncodeForm({{QStringLiteral("a"), QStringLiteral("1")},
                              {QStringLiteral("b c"), QStringLiteral("2")}}),
              "a=1&b+c=2");
    // An empty list gives an empty body, not a lone "=" or "&".
    EXPECT_EQ(rb::EncodeForm({}), "");
}

// Each row gives a URL, whether it parses, and the four parts expected on success; the parts of
// refused rows are never compared.
TEST(HttpWireTest, AddressesAreTakenApart) {
    struct Case {
        const char* url;
        bool ok;
        const char* authority;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"http://reports.example/cgi-bin/bugreporter.php", true, "reports.example",
         "reports.example", 80, "/cgi-bin/bugreporter.php"},
        {"HTTP://Reports.Example:8080/a?b=c", true, "Reports.Example:8080", "Reports.Example", 8080,
         "/a?b=c"},
        {"http://127.0.0.1", true, "127.0.0.1", "127.0.0.1", 80, "/"},
        {"http://[::1]:81/x", true, "[::1]:81", "::1", 81, "/x"},
        {"https://reports.example/", false, "", "", 0, ""},
        {"reports.example/x", false, "", "", 0, ""},
        {"http:///path", false, "", "", 0, ""},
        {"http://host:/x", false, "", "", 0, ""},
        {"http://host:0/x", false, "", "", 0, ""},
        {"http://host:65536/x", false, "", "", 0, ""},
        {"http://host:8o/x", false, "", "", 0, ""},
        {"http://user@host/x", false, "", "", 0, ""},
        {"http://[::1/x", false, "", "", 0, ""},
        // Nothing that would end the request line or a header early.
        {"http://host/a b", false, "", "", 0, ""},
        {"http://host/a\r\nX-Injected: 1", false, "", "", 0, ""},
        {"http://ho\nst/", false, "", "", 0, ""},
    };
    // Refused rows cover another scheme, a missing scheme or host, a port that is empty, 0, above
    // 65535 or not all digits, user information before the host, an unclosed IPv6 bracket, and any
    // blank or line break in the URL.
    for (const Case& c : cases) {
        rb::HttpAddress address;
        // ASSERT ends the test at the first wrong accept or refuse, since the part checks below
        // would mean nothing for that row.
        ASSERT_EQ(rb::ParseHttpAddress(QString::fromLatin1(c.url), &address), c.ok) << c.url;
        if (!c.ok) continue;
        // The authority keeps the text exactly as written, including an explicit port and the IPv6
        // brackets, while host drops both: "[::1]:81" gives host "::1" and port 81. With no port
        // the value is 80, and an empty path becomes "/".
        EXPECT_EQ(address.authority, QLatin1String(c.authority)) << c.url;
        EXPECT_EQ(address.host, QLatin1String(c.host)) << c.url;
        EXPECT_EQ(address.port, c.port) << c.url;
        EXPECT_EQ(address.path, QLatin1String(c.path)) << c.url;
    }
}

// The expected bytes fix the request exactly: the path alone on the request line, five headers in
// this order, CRLF line ends, and Content-length equal to the body's byte count, 11 for
// "text=a+b%0A". Host carries the authority, so the non-default port 8080 appears there.
TEST(HttpWireTest, RequestHasTheFiveHeadersAndNothingElse) {
    rb::HttpAddress address;
    ASSERT_TRUE(rb::ParseHttpAddress(
        QStringLiteral("http://reports.example:8080/cgi-bin/bugreporter.php"), &address));
    EXPECT_EQ(rb::BuildPostRequest(address, "application/x-www-form-urlencoded", "text=a+b%0A"),
              QByteArray("POST /cgi-bin/bugreporter.php HTTP/1.0\r\n"
                         "Accept: */*\r\n"
                         "Accept-Language: en\r\n"
                         "Content-type: application/x-www-form-urlencoded\r\n"
                         "Content-length: 11\r\n"
                         "Host: reports.example:8080\r\n"
                         "\r\n"
                         "text=a+b%0A"));
}

// One row of the reply table; status and body default to empty and are compared only when the
// expected state is Complete.
struct ReplyCase {
    const char* name;
    QByteArray bytes;
    bool closed;
    State state;
    int status = 0;
    QByteArray body = {};
};

// Each row is the bytes received so far plus whether the connection has closed. The same bytes can
// be Incomplete while open and Malformed once closed: ok + "O" holds one of the two body bytes its
// Content-Length promises.
TEST(HttpWireTest, RepliesAreReadAsTheyArrive) {
    const QByteArray ok =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n";
    // Without a Content-Length the body runs until close, so it stays Incomplete while open and
    // becomes Complete, with all remaining bytes, once closed. Bytes past a declared length are
    // dropped, not treated as an error. "HT" could still grow into a status line, but "<html>"
    // cannot, so it is Malformed at once.
    const ReplyCase cases[] = {
        {"length reached", ok + "OK", false, State::Complete, 200, "OK"},
        {"bytes past the length ignored", ok + "OKAY", true, State::Complete, 200, "OK"},
        {"short of the length", ok + "O", false, State::Incomplete},
        {"closed short of the length", ok + "O", true, State::Malformed},
        {"no length, still open", "HTTP/1.0 500 Oops\r\n\r\nOK then", false, State::Incomplete},
        {"no length, closed", "HTTP/1.0 500 Oops\r\n\r\nOK then", true, State::Complete, 500,
         "OK then"},
        {"empty body", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", false, State::Complete, 200,
         ""},
        {"bare line feeds", "HTTP/1.0 404 Not Found\nServer: x\n\nnope", true, State::Complete, 404,
         "nope"},
        {"no reason phrase", "HTTP/1.1 200\r\n\r\n", true, State::Complete, 200, ""},
        {"headers not ended", "HTTP/1.0 200 OK\r\nServer: x\r\n", false, State::Incomplete},
        {"closed inside the headers", "HTTP/1.0 200 OK\r\nServer: x\r\n", true, State::Malformed},
        {"nothing yet", "", false, State::Incomplete},
        {"closed without a byte", "", true, State::Malformed},
        {"a start of HTTP", "HT", false, State::Incomplete},
        {"garbage known at once", "<html>OK</html>", false, State::Malformed},
        {"garbage after the name", "HTTP/x 200 OK\r\n\r\n", true, State::Malformed},
        {"status of two digits", "HTTP/1.0 20 OK\r\n\r\n", true, State::Malformed},
        {"status of four digits", "HTTP/1.0 2000 OK\r\n\r\n", true, State::Malformed},
        {"header without colon", "HTTP/1.0 200 OK\r\nServer\r\n\r\nOK", true, State::Malformed},
        {"header name with blank", "HTTP/1.0 200 OK\r\nSer ver: x\r\n\r\nOK", true,
         State::Malformed},
        {"length not a number", "HTTP/1.0 200 OK\r\nContent-Length: 2x\r\n\r\nOK", true,
         State::Malformed},
        {"negative length", "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nOK", true,
         State::Malformed},
        {"two lengths that disagree",
         "HTTP/1.0 200 OK\r\nContent-Length: 2\r\ncontent-length: 3\r\n\r\nOKK", true,
         State::Malformed},
        {"two lengths that agree",
         "HTTP/1.0 200 OK\r\nContent-Length: 2\r\ncontent-length:2\r\n\r\nOK", false,
         State::Complete, 200, "OK"},
        {"length over the limit", "HTTP/1.0 200 OK\r\nContent-Length: 16777217\r\n\r\n", false,
         State::TooLarge},
        {"length past 64 bits",
         "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", false,
         State::TooLarge},
        {"length at the limit", "HTTP/1.0 200 OK\r\nContent-Length: 16777216\r\n\r\n", false,
         State::Incomplete},
    };
    // Header names match in any case: two lengths that agree are accepted and two that disagree
    // are Malformed. 16777216 is still Incomplete and 16777217 is TooLarge, so the limit is
    // inclusive, and a length too long for 64 bits counts as TooLarge rather than Malformed.
    for (const ReplyCase& c : cases) {
        const rb::HttpReply reply = rb::ReadHttpReply(c.bytes, c.closed);
        EXPECT_EQ(reply.state, c.state) << c.name;
        // Status and body are only meaningful once the reply is Complete, so the other states are
        // checked by state alone.
        if (c.state != State::Complete) continue;
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.body, c.body) << c.name;
    }
}

// Values lose their surrounding blanks, an empty value still counts as a header, and a lookup by
// name ignores case. A missing name gives the same empty QString as an empty value, so Value alone
// cannot tell them apart.
TEST(HttpWireTest, HeadersKeepTheirOrderAndAreFoundInAnyCase) {
    const rb::HttpReply reply = rb::ReadHttpReply(
        "HTTP/1.0 200 OK\r\nServer:  Apache \r\nX-Empty:\r\nCONTENT-LENGTH: 2\r\n\r\nOK", false);
    ASSERT_EQ(reply.state, State::Complete);
    ASSERT_EQ(reply.headers.Count(), 3);
    EXPECT_EQ(reply.headers.Name(0), QStringLiteral("Server"));
    EXPECT_EQ(reply.headers.Value(0), QStringLiteral("Apache"));
    EXPECT_EQ(reply.headers.Value(1), QString());
    EXPECT_EQ(reply.headers.Value(QStringLiteral("content-length")), QStringLiteral("2"));
    EXPECT_EQ(reply.headers.Value(QStringLiteral("Missing")), QString());
}

// Two limits apply. Header bytes are capped while no blank line has ended them, and one 70000-byte
// header value already exceeds that cap. The body is capped at kMaxReplyBodyBytes: a body of
// exactly that size with no length is Incomplete while open and Complete at close, and one byte
// more is TooLarge either way.
TEST(HttpWireTest, OversizedRepliesAreRefused) {
    const QByteArray endlessHeaders =
        "HTTP/1.0 200 OK\r\n" + QByteArray("X-Pad: ") + QByteArray(70000, 'a');
    EXPECT_EQ(rb::ReadHttpReply(endlessHeaders, false).state, State::TooLarge);

    QByteArray hugeBody = "HTTP/1.0 200 OK\r\n\r\n";
    hugeBody += QByteArray(rb::kMaxReplyBodyBytes, 'x');
    EXPECT_EQ(rb::ReadHttpReply(hugeBody, false).state, State::Incomplete);
    EXPECT_EQ(rb::ReadHttpReply(hugeBody, true).state, State::Complete);
    hugeBody += 'x';
    EXPECT_EQ(rb::ReadHttpReply(hugeBody, false).state, State::TooLarge);
    EXPECT_EQ(rb::ReadHttpReply(hugeBody, true).state, State::TooLarge);
}

// expectedSize is the whole buffer size that would finish the reply, meaning the header bytes plus
// the declared length. That is head.size() + 5 here, with only 2 body bytes present. Without a
// Content-Length the end is not known until close, which is reported as -1.
TEST(HttpWireTest, IncompleteReplyTellsHowMuchCompletesIt) {
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n";
    EXPECT_EQ(rb::ReadHttpReply(head + "OK", false).expectedSize, head.size() + 5);
    EXPECT_EQ(rb::ReadHttpReply("HTTP/1.0 200 OK\r\n\r\nOK", false).expectedSize, -1);
}

// Inputs kept from fuzzing (fuzz/http_reply_fuzzer.cpp): every property it checks holds.
TEST(HttpWireTest, FuzzRegressionsHold) {
    // The folder comes from a build-time macro, and the ASSERT on an empty listing keeps a wrong
    // path from passing with no file checked.
    const QDir dir(QStringLiteral(KELVARO_HTTP_REGRESSIONS));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        // HttpReplyInputHolds takes raw bytes and a length, so each file's QByteArray is passed as
        // an unsigned byte pointer and a size_t; a false result names the file.
        EXPECT_TRUE(HttpReplyInputHolds(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                        static_cast<std::size_t>(bytes.size())))
            << name.toStdString();
    }
}

}  // namespace
