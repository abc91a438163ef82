/*
 * Drives rb::HTTPSocket against a local ScriptedHttpServer whose answer each test scripts; a
 * FakeNameResolver maps reports.test to 127.0.0.1. The fixture puts a QtNetworkModule into the
 * services layer, attaches a Recorder to the socket's three callbacks and sets default form data.
 * PostAndWait posts, runs the Qt event loop until the recorder sees PageReceived or an error, then
 * waits briefly to catch any late event. Tests check the exact request bytes, and that each reply,
 * failure, timeout, repost, window close or deletion ends the post in the expected single outcome.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "mock/FakeNameResolver.h"
#include "mock/FakeServices.h"
#include "platform/base/Runtime.h"
#include "platform/networkplugin/QtNetworkModule.h"
#include "platform/ui/HTTPSocket.h"
#include "platform/ui/Window.h"
#include "support/ScriptedHttpServer.h"

namespace {

using ScriptedServer = testsupport::ScriptedHttpServer;

// What a socket raised, in order.
struct Recorder {
    // The events in arrival order; url, status, headers and body are filled only by PageReceived.
    QStringList events;
    // Stays -1 until a page arrives.
    int status = -1;
    QByteArray body;
    QString url;
    rb::InternetHeaders headers;

    void Attach(rb::HTTPSocket& socket) {
        socket.OnConnected = [this](rb::HTTPSocket&) { events << QStringLiteral("Connected"); };
        socket.OnError = [this](rb::HTTPSocket&, int code) {
            events << QStringLiteral("Error %1").arg(code);
        };
        socket.OnPageReceived = [this](rb::HTTPSocket&, const QString& u, int s,
                                       const rb::InternetHeaders& h, const QByteArray& b) {
            events << QStringLiteral("PageReceived");
            url = u;
            status = s;
            headers = h;
            body = b;
        };
    }
    // Connected alone does not end a post; only a last event of PageReceived or one starting with
    // "Error" does.
    bool Ended() const {
        return !events.isEmpty() && (events.last() == QLatin1String("PageReceived") ||
                                     events.last().startsWith(QLatin1String("Error")));
    }
};

class HTTPSocketTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The socket's connections come from this network module; one test later swaps in a module
        // that gives none.
        layer.services.network = &network;
        resolver.addresses[QStringLiteral("reports.test")] = QStringLiteral("127.0.0.1");
        recorder.Attach(socket);
        // Default form data; tests that need other data replace it before posting.
        socket.SetFormData({{QStringLiteral("text"), QStringLiteral("report")}});
    }

    QString Url() const {
        // The server's port differs from run to run, so the URL is built from it each time.
        return QStringLiteral("http://reports.test:%1/cgi-bin/bugreporter.php").arg(server.Port());
    }
    // Posts and waits until the post has ended with PageReceived or an error.
    void PostAndWait(int timeoutMs = 10000) {
        socket.Post(Url());
        // qWaitFor keeps processing events while it polls; on timeout the assertion prints the
        // events seen so far.
        ASSERT_TRUE(QTest::qWaitFor([this] { return recorder.Ended(); }, timeoutMs)) << Dump();
        QTest::qWait(20);  // nothing else may follow
    }
    std::string Dump() const { return recorder.events.join(QStringLiteral(", ")).toStdString(); }

    rb::QtNetworkModule network;
    ServicesLayer layer;
    FakeNameResolver resolver;
    ScriptedServer server;
    // Members are built in declaration order, so the resolver exists before the socket takes its
    // address and is destroyed after it.
    rb::HTTPSocket socket{&resolver};
    Recorder recorder;
};

// Shows exactly which characters the form encoder escapes and the exact header lines and order of
// the request.
TEST_F(HTTPSocketTest, PostsTheExactRequestForEveryEncodedCharacter) {
    const QString text = QStringLiteral(
        "Reason: %&=,/\\][{}`~-_()*^$#!+;<>\r\nline two\nthree\rGr\u00FC\u00DFe, "
        "caf\u00E9. Is it: \"OK\"?");
    socket.SetFormData({{QStringLiteral("text"), text}});
    server.SetAnswer(ScriptedServer::Reply("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK"));
    PostAndWait();

    // Spaces become '+'; "\r\n", a lone "\n" and a lone "\r" become %0D%0A, %0A and %0D. The
    // listed punctuation, '-' and '_' included, is percent-escaped, while ':', '.', '"', '?' and
    // the non-ASCII letters go out unescaped.
    const QByteArray body =
        "text=Reason:+%25%26%3D%2C%2F%5C%5D%5B%7B%7D%60%7E%2D%5F%28%29%2A%5E%24%23%21%2B%3B%3C%3E%"
        "0D%0Aline+two%0A"
        "three%0DGr\xC3\xBC\xC3\x9F"
        "e%2C+caf\xC3\xA9.+Is+it:+\"OK\"?";
    ASSERT_EQ(server.Requests().size(), 1);
    // The request is compared byte for byte, including the spelling "Content-type" and
    // "Content-length" and the order of the headers; the length is taken from the expected body.
    EXPECT_EQ(server.Requests()[0],
              "POST /cgi-bin/bugreporter.php HTTP/1.0\r\n"
              "Accept: */*\r\n"
              "Accept-Language: en\r\n"
              "Content-type: application/x-www-form-urlencoded\r\n"
              "Content-length: " +
                  QByteArray::number(body.size()) +
                  "\r\n"
                  "Host: reports.test:" +
                  QByteArray::number(server.Port()) + "\r\n\r\n" + body);
    // The host is looked up once, through the socket's own resolver.
    EXPECT_EQ(resolver.asked, QStringList{QStringLiteral("reports.test")});
}

// Setting "TEXT" replaces the value of "text" in its original place and under its first spelling,
// so the keys match whatever their case. The integer goes out as "2".
TEST_F(HTTPSocketTest, DictionaryFieldsGoOutInTheirOrder) {
    rb::Dictionary fields;
    fields.SetValue(QStringLiteral("text"), QStringLiteral("a b&c"));
    fields.SetValue(QStringLiteral("n"), 2);
    fields.SetValue(QStringLiteral("TEXT"), QStringLiteral("again"));  // the same key
    socket.SetFormData(fields);
    server.SetAnswer(ScriptedServer::Reply("HTTP/1.0 200 OK\r\n\r\n"));
    PostAndWait();
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_TRUE(server.Requests()[0].endsWith("\r\n\r\ntext=again&n=2"));
}

TEST_F(HTTPSocketTest, RawPostContentReplacesTheForm) {
    // Raw content replaces the default form data; its content type goes into the header, and the
    // length is the 3 bytes of "a=b".
    socket.SetPostContent("a=b", QStringLiteral("text/plain"));
    server.SetAnswer(ScriptedServer::Reply("HTTP/1.0 200 OK\r\n\r\n"));
    PostAndWait();
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_TRUE(
        server.Requests()[0].contains("\r\nContent-type: text/plain\r\nContent-length: 3\r\n"));
    EXPECT_TRUE(server.Requests()[0].endsWith("\r\n\r\na=b"));
}

// A status of -1 means no page is expected, so status, body and url are not checked for that case.
struct ReplyCase {
    const char* name;
    std::function<ScriptedServer::Answer()> answer;
    QStringList events;
    int status = -1;
    QByteArray body = {};
};

// Every scripted reply ends in either Connected then PageReceived, or Connected then Error 102.
// Complete replies, with or without a length, and even a 500, give a page; truncated, garbled,
// reset or oversized ones give the error.
TEST_F(HTTPSocketTest, RepliesEndInPageReceivedOrError) {
    const QByteArray head200 = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    const QStringList page = {QStringLiteral("Connected"), QStringLiteral("PageReceived")};
    const QStringList lost = {QStringLiteral("Connected"), QStringLiteral("Error 102")};
    const ReplyCase cases[] = {
        {"OK", [&] { return ScriptedServer::Reply(head200 + "Content-Length: 2\r\n\r\nOK"); }, page,
         200, "OK"},
        {"OK with the connection left open",
         [&] { return ScriptedServer::ReplyOpen(head200 + "Content-Length: 2\r\n\r\nOK"); }, page,
         200, "OK"},
        {"ok and more",
         [&] { return ScriptedServer::Reply(head200 + "Content-Length: 9\r\n\r\nok, saved"); },
         page, 200, "ok, saved"},
        {"status 500",
         [] {
             // A server error status still gives PageReceived, with status 500 and the body, and
             // no error event.
             return ScriptedServer::Reply(
                 "HTTP/1.0 500 Internal Server Error\r\nContent-Length: 2\r\n\r\nOK");
         },
         page, 500, "OK"},
        {"empty body", [&] { return ScriptedServer::Reply(head200 + "Content-Length: 0\r\n\r\n"); },
         page, 200, ""},
        {"no Content-Length", [&] { return ScriptedServer::Reply(head200 + "\r\nOK, thanks"); },
         page, 200, "OK, thanks"},
        {"byte by byte",
         [&] { return ScriptedServer::Trickle(head200 + "Content-Length: 4\r\n\r\nOK!!"); }, page,
         200, "OK!!"},
        {"byte by byte without length", [&] { return ScriptedServer::Trickle(head200 + "\r\nOK"); },
         page, 200, "OK"},
        {"garbage", [] { return ScriptedServer::Reply("<html>OK</html>"); }, lost},
        {"closed without a reply", [] { return ScriptedServer::Reply(""); }, lost},
        {"closed inside the headers", [&] { return ScriptedServer::Reply(head200); }, lost},
        {"closed short of the length",
         [&] { return ScriptedServer::Reply(head200 + "Content-Length: 10\r\n\r\nOK"); }, lost},
        {"reset mid-reply",
         [&] { return ScriptedServer::ResetAfter(head200 + "Content-Length: 10\r\n\r\nOK"); },
         lost},
        {"announced body over 16 MiB",
         [&] { return ScriptedServer::ReplyOpen(head200 + "Content-Length: 16777217\r\n\r\nOK"); },
         lost},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty log and attaches the callbacks again before posting.
        recorder = Recorder();
        recorder.Attach(socket);
        server.SetAnswer(c.answer());
        PostAndWait();
        EXPECT_EQ(recorder.events, c.events) << Dump();
        // The page fields are checked only for cases that expect a page.
        if (c.status >= 0) {
            EXPECT_EQ(recorder.status, c.status);
            EXPECT_EQ(recorder.body, c.body);
            EXPECT_EQ(recorder.url, Url());
        }
    }
}

// The header is sent as "X-Report-Id" and found under "x-report-id", so header lookup ignores
// case.
TEST_F(HTTPSocketTest, ReplyHeadersAreHandedOn) {
    server.SetAnswer(
        ScriptedServer::Reply("HTTP/1.0 200 OK\r\nX-Report-Id: 42\r\nContent-Length: 2\r\n\r\nOK"));
    PostAndWait();
    EXPECT_EQ(recorder.headers.Value(QStringLiteral("x-report-id")), QStringLiteral("42"));
}

TEST_F(HTTPSocketTest, HugeAndEndlessRepliesEndAsLost) {
    // A body without length that passes 16 MiB, and headers that never end.
    const QByteArray huge = "HTTP/1.0 200 OK\r\n\r\n" + QByteArray(17 * 1024 * 1024, 'x');
    const QByteArray endless = "HTTP/1.0 200 OK\r\nX-Pad: " + QByteArray(100000, 'a');
    // Both replies leave the connection open, so the error must come from the socket itself and
    // not from the server closing.
    for (const QByteArray& reply : {huge, endless}) {
        recorder = Recorder();
        recorder.Attach(socket);
        server.SetAnswer(ScriptedServer::ReplyOpen(reply));
        // The larger wait allows for sending 17 MiB before the limit is reached.
        PostAndWait(30000);
        EXPECT_EQ(recorder.events,
                  (QStringList{QStringLiteral("Connected"), QStringLiteral("Error 102")}));
    }
}

TEST_F(HTTPSocketTest, SilenceEndsAfterTheIdleTimeout) {
    // Idle timeout of 200 ms; a server that reads the request and stays silent ends as Error 102.
    socket.SetIdleTimeout(200);
    server.SetAnswer([](QTcpSocket*) {});  // reads the request, never answers
    PostAndWait();
    EXPECT_EQ(recorder.events,
              (QStringList{QStringLiteral("Connected"), QStringLiteral("Error 102")}));

    // A server that keeps sending stays within the timeout as long as bytes arrive.
    recorder = Recorder();
    recorder.Attach(socket);
    // Trickle sends the reply a little at a time, and the whole 100-byte body arrives as a page.
    server.SetAnswer(ScriptedServer::Trickle("HTTP/1.0 200 OK\r\n\r\n" + QByteArray(100, 'x')));
    PostAndWait();
    EXPECT_EQ(recorder.events.last(), QStringLiteral("PageReceived"));
    EXPECT_EQ(recorder.body.size(), 100);
}

// Failures while resolving or parsing the URL give Error 103; a refused connection gives Error
// 102, with no Connected before either.
TEST_F(HTTPSocketTest, FailuresBeforeTheConnection) {
    struct Case {
        const char* name;
        std::function<QString()> url;
        QString error;
    };
    // A port nobody listens on: take one from a server that is closed again.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port; the probe closes at the end of the block, so
        // nothing listens on that port.
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    // The resolver never answers silent.test, and for odd.test it answers with text that is not an
    // address.
    resolver.silent.insert(QStringLiteral("silent.test"));
    resolver.addresses[QStringLiteral("odd.test")] = QStringLiteral("not an address");
    socket.SetIdleTimeout(300);
    const Case cases[] = {
        {"unknown host",
         [] { return QStringLiteral("http://nowhere.test/cgi-bin/bugreporter.php"); },
         QStringLiteral("Error 103")},
        {"resolver never answers", [] { return QStringLiteral("http://silent.test/x"); },
         QStringLiteral("Error 103")},
        {"resolver answers no address", [] { return QStringLiteral("http://odd.test/x"); },
         QStringLiteral("Error 103")},
        {"not an http address", [] { return QStringLiteral("https://reports.test/x"); },
         QStringLiteral("Error 103")},
        {"refused", [&] { return QStringLiteral("http://reports.test:%1/x").arg(closedPort); },
         QStringLiteral("Error 102")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder();
        recorder.Attach(socket);
        socket.Post(c.url());
        EXPECT_TRUE(recorder.events.isEmpty());  // never inside Post
        ASSERT_TRUE(QTest::qWaitFor([this] { return recorder.Ended(); }, 10000));
        QTest::qWait(20);
        EXPECT_EQ(recorder.events, QStringList{c.error}) << Dump();
    }
}

// What a bundle without its network plug-in offers: no connection at all.
class NoConnections final : public rb::NetworkModule {
  public:
    rb::NameResolver& Resolver() override { return resolver_; }
    std::unique_ptr<rb::TcpStream> NewStream(rb::TcpStream::Handlers, qint64) override {
        return nullptr;
    }

  private:
    FakeNameResolver resolver_;
};

// The socket's own resolver finds the host, but no stream can be opened. The post ends with Error
// 102 alone, without Connected, and the server receives nothing.
TEST_F(HTTPSocketTest, WithoutConnectionsAResolvedPostFailsAsLost) {
    NoConnections none;
    layer.services.network = &none;
    socket.Post(Url());
    ASSERT_TRUE(QTest::qWaitFor([this] { return recorder.Ended(); }, 10000));
    QTest::qWait(20);
    EXPECT_EQ(recorder.events, QStringList{QStringLiteral("Error 102")}) << Dump();
    EXPECT_TRUE(server.Requests().isEmpty());
}

// A second Post drops the first post, which raises nothing more, even after its idle timeout has
// passed.
TEST_F(HTTPSocketTest, NewPostAbandonsTheOneInProgress) {
    // The first post hangs at the server; the second is answered. Only the second one reports.
    int connection = 0;
    server.SetAnswer([&](QTcpSocket* s) {
        // Only the second connection is answered; the first reads the request and hangs.
        if (++connection == 2)
            ScriptedServer::Reply("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK")(s);
    });
    socket.SetIdleTimeout(300);
    socket.Post(Url());
    // Waits until the first request has reached the server before posting again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 1; }, 5000));
    PostAndWait();
    QTest::qWait(500);  // past the first post's idle timeout
    EXPECT_EQ(recorder.events,
              (QStringList{QStringLiteral("Connected"), QStringLiteral("Connected"),
                           QStringLiteral("PageReceived")}));

    // Posting again from inside an event handler works the same way.
    recorder = Recorder();
    recorder.Attach(socket);
    int errors = 0;
    // Replaces the recorder's error callback: the first error, the failed lookup of nowhere.test,
    // posts again to the working URL. That repost ends in PageReceived, and no second error comes.
    socket.OnError = [&](rb::HTTPSocket& s, int) {
        if (++errors == 1) s.Post(Url());
    };
    server.SetAnswer(ScriptedServer::Reply("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK"));
    socket.Post(QStringLiteral("http://nowhere.test/x"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return recorder.Ended(); }, 5000));
    EXPECT_EQ(recorder.events.last(), QStringLiteral("PageReceived"));
    EXPECT_EQ(errors, 1);
}

// The socket is made without a resolver, so the lookup goes to fakes.resolver, which the test
// checks was asked.
TEST_F(HTTPSocketTest, WithoutItsOwnResolverTheInstalledOneAnswers) {
    FakeServices fakes;
    fakes.resolver.addresses[QStringLiteral("reports.test")] = QStringLiteral("127.0.0.1");
    rb::HTTPSocket plain;
    Recorder seen;
    seen.Attach(plain);
    server.SetAnswer(ScriptedServer::Reply("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK"));
    plain.Post(Url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.Ended(); }, 5000));
    EXPECT_EQ(seen.events.last(), QStringLiteral("PageReceived"));
    EXPECT_EQ(fakes.resolver.asked, QStringList{QStringLiteral("reports.test")});
}

// A socket owned by a window stops when the window closes. It raises nothing more, sends no
// further request, and is deleted along with the window.
TEST_F(HTTPSocketTest, ClosingTheOwnerWindowEndsThePost) {
    auto* window = new rb::Window;
    QPointer<rb::HTTPSocket> owned = new rb::HTTPSocket(*window, &resolver);
    Recorder seen;
    seen.Attach(*owned);
    owned->SetFormData({{QStringLiteral("text"), QStringLiteral("x")}});
    server.SetAnswer([](QTcpSocket*) {});  // never answers
    owned->Post(Url());
    // Waits for Connected, so the post is under way when the window closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.events.isEmpty(); }, 5000));
    window->Close();
    owned->Post(Url());  // a closed window's socket posts no more
    QTest::qWait(100);
    EXPECT_EQ(seen.events, QStringList{QStringLiteral("Connected")});
    EXPECT_EQ(server.Requests().size(), 1);
    // QPointer turns null once the socket object is deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return owned.isNull(); }, 5000));  // deleted with the window
}

// Deleting a socket while its post is under way raises no further callback and releases its count
// in Runtime::ObjectCount.
TEST_F(HTTPSocketTest, DeletingTheSocketMidPostIsQuiet) {
    server.SetAnswer(ScriptedServer::Trickle("HTTP/1.0 200 OK\r\n\r\nOK"));
    const int before = rb::Runtime::ObjectCount();
    auto* doomed = new rb::HTTPSocket(&resolver);
    // Creating the socket adds exactly one to the runtime's object count, and deleting it takes
    // that one away.
    EXPECT_EQ(rb::Runtime::ObjectCount(), before + 1);
    bool raised = false;
    doomed->OnConnected = [&](rb::HTTPSocket&) { raised = true; };
    doomed->SetFormData({{QStringLiteral("text"), QStringLiteral("x")}});
    doomed->Post(Url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return raised; }, 5000));
    delete doomed;
    EXPECT_EQ(rb::Runtime::ObjectCount(), before);
    // Lets the trickled reply keep arriving after the deletion, so any late callback would run
    // within this test.
    QTest::qWait(100);
}

}  // namespace
