// Revealing an item: NSWorkspaceMBS through the installed file manager, and the real one
// against a private session bus with a stand-in file manager on it.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <memory>

#include "TestTree.h"
#include "mock/FakeFileManager.h"
#include "mock/FakeServices.h"
#include "platform/base/PathBytes.h"
#include "platform/os/FreedesktopFileManager.h"
#include "platform/os/NSWorkspaceMBS.h"

namespace {

// The fake records each path it is asked to show and returns its result field, and selectFile
// passes that answer back.
TEST(NSWorkspaceTest, SelectFileAsksTheInstalledFileManager) {
    TestTree tree;
    tree.Write(QStringLiteral("Apps/Old.app/Contents/Info.plist"), "x");
    FakeFileManager fake;
    ServicesLayer layer;
    layer.services.fileManager = &fake;

    // The item is a folder with a file in it, so it exists; both calls reach the fake, and the
    // second returns false once the fake is set to fail.
    const QString app = tree.Path(QStringLiteral("Apps/Old.app"));
    EXPECT_TRUE(rb::NSWorkspaceMBS::selectFile(rb::FolderItem::Make(app)));
    fake.result = false;
    EXPECT_FALSE(rb::NSWorkspaceMBS::selectFile(rb::FolderItem::Make(app)));
    EXPECT_EQ(fake.shown, (QStringList{app, app}));

    // Nil and vanished items ask nobody.
    EXPECT_FALSE(rb::NSWorkspaceMBS::selectFile(nullptr));
    // A null item and a path that was never written are turned down before the file manager is
    // asked, so the recorded list stays at two.
    EXPECT_FALSE(
        rb::NSWorkspaceMBS::selectFile(rb::FolderItem::Make(tree.Path(QStringLiteral("gone")))));
    EXPECT_EQ(fake.shown.size(), 2);
}

}  // namespace

// The file manager's D-Bus face: ShowItems, failing for items whose URI holds "refuse".
class StandInFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

  public:
    QStringList received;  // read only after the thread has ended

  public Q_SLOTS:
    // Records every URI received and answers with a D-Bus Failed error if any of them contains
    // "refuse". Joining with an empty string lets one check cover all items, and sendErrorReply
    // works because the slot runs as a D-Bus call through QDBusContext.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        received << uris;
        if (uris.join(QString()).contains(QLatin1String("refuse")))
            sendErrorReply(QDBusError::Failed, QStringLiteral("refused"));
    }
};

namespace {

// Each test gets a private session bus. A dbus-daemon started with --nofork prints its address on
// stdout, and the client connects to that address under the name "client".
class FreedesktopFileManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon_.waitForStarted());
        // The address line may not be there yet when the process starts, so the test waits for it
        // before connecting.
        ASSERT_TRUE(QTest::qWaitFor([this] { return daemon_.canReadLine(); }, 10000));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        client_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("client")));
        ASSERT_TRUE(client_->isConnected());
    }
    void TearDown() override {
        // The server side is stopped first, so no call is handled during teardown. The named
        // client connection is then removed before the daemon is killed and reaped.
        StopStandIn();
        client_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        daemon_.kill();
        daemon_.waitForFinished();
    }

    // The stand-in answers from a thread of its own, as another program would.
    void StartStandIn() {
        // The object has no parent and is moved to the thread before it starts, so its slots run
        // there and the test thread stays free to wait for replies.
        thread_ = std::make_unique<QThread>();
        standIn_ = new StandInFileManager;
        standIn_->moveToThread(thread_.get());
        thread_->start();
        // A second named connection owns the well-known service name, so the client's calls cross
        // the bus to another connection, as between two programs.
        QDBusConnection server = QDBusConnection::connectToBus(address_, QStringLiteral("server"));
        ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), standIn_,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }
    // The server connection is dropped and the thread has ended before received is copied, so no
    // slot is still writing to it. The object is deleted here because it has no parent. An empty
    // list comes back if StartStandIn was never called.
    QStringList StopStandIn() {
        QStringList received;
        if (!thread_) return received;
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        thread_->quit();
        thread_->wait();
        received = standIn_->received;
        delete standIn_;
        thread_.reset();
        return received;
    }

    rb::FreedesktopFileManager Manager() {
        // The opener records the local path it is given and returns openResult, so a test can see
        // when the manager falls back to opening the folder and what that fallback returns.
        return rb::FreedesktopFileManager(*client_, [this](const QUrl& url) {
            opened << url.toLocalFile();
            return openResult;
        });
    }

    QStringList opened;
    bool openResult = true;

  private:
    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> client_;
    std::unique_ptr<QThread> thread_;
    StandInFileManager* standIn_ = nullptr;
};

TEST_F(FreedesktopFileManagerTest, TheFileManagerOnTheBusShowsTheItem) {
    StartStandIn();
    rb::FreedesktopFileManager manager = Manager();
    EXPECT_TRUE(manager.ShowItem(QStringLiteral("/Applications/My Old App.app")));
    // A name that is no UTF-8 goes as its very bytes.
    EXPECT_TRUE(manager.ShowItem(rb::DecodePath("/Applications/Caf\xe9 PPC.app")));
    // Answered in order: when the refusal is back, every call has arrived.
    EXPECT_TRUE(manager.ShowItem(QStringLiteral("/Applications/refuse.app")));
    // The refusal comes back later and opens the folder instead.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !opened.isEmpty(); }, 10000));
    // ShowItem still returned true for the refused item. The later error reply makes the manager
    // open the item's parent folder, recorded as a local path.
    EXPECT_EQ(opened, QStringList{QStringLiteral("/Applications")});
    // Items go out as file URLs with blanks as %20, and the byte that is no UTF-8 goes out as the
    // single escape %E9, not as a multi-byte sequence.
    EXPECT_EQ(StopStandIn(), (QStringList{QStringLiteral("file:///Applications/My%20Old%20App.app"),
                                          QStringLiteral("file:///Applications/Caf%E9%20PPC.app"),
                                          QStringLiteral("file:///Applications/refuse.app")}));
}

TEST_F(FreedesktopFileManagerTest, WithoutAFileManagerTheFolderOpens) {
    // Nothing is registered on the bus here, so each ShowItem opens the parent folder and returns
    // what the opener returns: true first, then false after openResult is cleared.
    rb::FreedesktopFileManager manager = Manager();
    EXPECT_TRUE(manager.ShowItem(QStringLiteral("/Applications/Games/Chess.app")));
    openResult = false;
    EXPECT_FALSE(manager.ShowItem(QStringLiteral("/Library/Extensions/A.kext")));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/Applications/Games"),
                                   QStringLiteral("/Library/Extensions")}));

    // No bus at all: the same.
    rb::FreedesktopFileManager unconnected(QDBusConnection(QStringLiteral("none")),
                                           [this](const QUrl& url) {
                                               opened << url.toLocalFile();
                                               return true;
                                           });
    // A connection by the name "none" that was never made behaves like a bus without a file
    // manager: /x, the parent of /x/y, is opened.
    EXPECT_TRUE(unconnected.ShowItem(QStringLiteral("/x/y")));
    EXPECT_EQ(opened.last(), QStringLiteral("/x"));
}

}  // namespace

#include "FileManagerTest.moc"
