// The bundle's network plug-in, opened the way the program opens it.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "mock/FakeServices.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkModule.h"

namespace {

class NetworkModuleTest : public ::testing::Test {
  protected:
    // Sets the executable path inside a bundle layout, so whether the module finds its plug-in
    // depends on the bundle folder given.
    void InBundle(const QString& bundle) {
        layer.services.executablePath = bundle + QStringLiteral("/Contents/MacOS/Kelvaro");
    }
    ServicesLayer layer;
    rb::BundleNetworkModule module;
};

TEST_F(NetworkModuleTest, TheBundlesPlugInResolvesAndConnects) {
    InBundle(QStringLiteral(KELVARO_TEST_BUNDLE_DIR));
    EXPECT_EQ(rb::Network::LookupIPAddress(module.Resolver(), QStringLiteral("127.0.0.1")),
              QStringLiteral("127.0.0.1"));

    // Port 0 lets the OS pick a free port. The server answers exactly "ping" with "pong" and then
    // closes, so the stream should report an orderly end.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray heard;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&heard, peer] {
            heard += peer->readAll();
            if (heard != "ping") return;
            peer->write("pong");
            peer->disconnectFromHost();
        });
    });
    QByteArray answer;
    bool orderly = false;
    bool ended = false;
    std::unique_ptr<rb::TcpStream> stream;
    rb::TcpStream::Handlers handlers;
    // The handlers capture stream by reference and are installed before NewStream returns it, so
    // they must not run before the assignment below. The ended handler also drains the bytes still
    // left at close.
    handlers.connected = [&] { stream->Write("ping"); };
    handlers.readable = [&] { answer += stream->ReadAll(); };
    handlers.ended = [&](bool peerClosed) {
        answer += stream->ReadAll();
        orderly = peerClosed;
        ended = true;
    };
    stream = module.NewStream(std::move(handlers), 1024);
    ASSERT_NE(stream, nullptr);
    // A host that is no IP literal is refused by Connect at once, and the same stream is then used
    // for the real connect.
    EXPECT_FALSE(stream->Connect(QStringLiteral("not an address"), server.serverPort()));
    ASSERT_TRUE(stream->Connect(QStringLiteral("127.0.0.1"), server.serverPort()));
    // Waits while processing events for up to ten seconds, because the server callbacks and the
    // stream handlers all run on this thread's event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    EXPECT_EQ(heard, "ping");
    EXPECT_EQ(answer, "pong");
    EXPECT_TRUE(orderly);
}

// With no plug-in found, even an IP literal resolves to an empty string, and NewStream gives null,
// which callers must check for.
TEST_F(NetworkModuleTest, WithoutThePlugInNothingResolvesOrConnects) {
    InBundle(QStringLiteral("/nonexistent-kelvaro"));
    EXPECT_EQ(rb::Network::LookupIPAddress(module.Resolver(), QStringLiteral("127.0.0.1")),
              QString());
    EXPECT_EQ(module.NewStream({}, 1024), nullptr);
}

}  // namespace
