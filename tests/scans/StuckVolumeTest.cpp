// Both scans on a Mac volume some of whose reads never return (a network share that went
// away): the scan goes on and ends, the window keeps answering, what cannot be read is not
// listed, and the threads left behind stay within the reader's bound.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "mock/StuckVolumeReads.h"
#include "platform/base/VolumeReader.h"
#include "platform/os/StuckVolume.h"
#include "scans/Programme.h"
#include "scans/ScanRoot.h"
#include "scans/SystemExtensionsWindow.h"
#include "support/Wait.h"

namespace {

using fixtures::Arch;
using fixtures::MachOType;

class StuckVolumeScan : public ScanWindowTest {
  protected:
    void SetUp() override {
        ScanWindowTest::SetUp();
        layer.services.volumeReads = &volume;
        layer.services.volumeReadLimitMs = 200;
        // Each held read posts a question to the main thread: answered while a read is still
        // held, the window kept answering meanwhile.
        volume.onHold = [this] {
            QMetaObject::invokeMethod(
                qApp, [this] { answeredWhileHeld += volume.Held() > 0 ? 1 : 0; },
                Qt::QueuedConnection);
        };
    }
    void TearDown() override {
        // The held reads return, and the reader threads behind them end, before the windows
        // and the fake go.
        volume.Release();
        if (readsOf != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return readsOf->StuckThreads() == 0; }, 10000));
        }
        QCoreApplication::sendPostedEvents();
        ScanWindowTest::TearDown();
    }

    // A PowerPC application whose Info.plist names the icon file Resources/app.icns.
    void AppWithIcon(const QString& relative) {
        const QString name = relative.section(u'/', -1).chopped(4);
        fixtures::BundleContents contents;
        contents.rawInfoPlist =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                "<dict><key>CFBundleExecutable</key><string>%1</string>"
                "<key>CFBundleIconFile</key><string>app</string></dict></plist>")
                .arg(name)
                .toUtf8();
        contents.executableName = name;
        contents.executable = fixtures::ThinMachO(Arch::Ppc, MachOType::Executable);
        ASSERT_TRUE(fixtures::MakeBundle(root.Path(relative), contents));
        ASSERT_TRUE(root.Write(relative + QStringLiteral("/Contents/Resources/app.icns"), "icns"));
    }

    StuckVolumeReads volume;
    const rb::VolumeReader* readsOf = nullptr;  // the open scan's reader
    int answeredWhileHeld = 0;
};

// The listed names in alphabetical order, joined by ",".
std::string SortedNames(const rb::Listbox& list) {
    QStringList names;
    for (int i = 0; i < list.ListCount(); ++i) names << list.Cell(i, 1);
    names.sort();
    return names.join(u',').toStdString();
}

// A companion, a bundle's contents and an icon file that never answer: the walk and the ticks
// go on, each stuck item holds one reader thread, and never the main thread.
TEST_F(StuckVolumeScan, ApplicationScanEndsWithoutWhatCannotBeRead) {
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Alpha.app"), {Arch::Ppc}));
    ASSERT_TRUE(
        fixtures::MakeClassicApplication(root.Path(QStringLiteral("Applications/Classic"))));
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Hung.app"), {Arch::Ppc}));
    AppWithIcon(QStringLiteral("Applications/Icon.app"));
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Zulu.app"), {Arch::Ppc}));
    volume.StickAt("/._Classic");
    volume.StickAt("/Hung.app/Contents");
    volume.StickAt("/app.icns");

    Programme* w = Programme::Instance();
    readsOf = &w->Reads();
    WAIT_FOR(!w->bar()->Visible(), 20000);

    rb::Listbox* list = w->List();
    EXPECT_EQ(SortedNames(*list), "Alpha,Icon,Zulu");
    for (int i = 0; i < list->ListCount(); ++i) {
        // The icon that cannot be read is left out; the others are there.
        const bool stuckIcon = list->Cell(i, 1) == QStringLiteral("Icon");
        EXPECT_EQ(list->RowPicture(i) == nullptr, stuckIcon) << list->Cell(i, 1).toStdString();
    }
    EXPECT_EQ(volume.HeldOnMainThread(), 0);
    EXPECT_EQ(w->Reads().StuckThreads(), 3);
}

// The walk reads a large folder's entries ahead a batch at a time: an entry held up within a
// batch is left out, and the entries after it, in that batch and the next, keep their order.
TEST_F(StuckVolumeScan, AStuckEntryInALargeFolderLeavesTheRestInOrder) {
    QStringList expected;
    for (int i = 0; i < 600; ++i) {
        const QString name = QStringLiteral("A%1.app").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(root.MakeDir(QStringLiteral("Applications/") + name));
        if (i != 300) expected << name;
    }
    volume.StickAt("/A300.app");

    Programme* w = Programme::Instance();
    readsOf = &w->Reads();
    w->Timer1()->SetMode(rb::Timer::ModeOff);
    QStringList queued;
    for (const auto& element : w->itemsToCheck)
        queued << std::get<rb::FolderItemPtr>(element)->Name();
    EXPECT_EQ(queued.join(u',').toStdString(), expected.join(u',').toStdString());
    EXPECT_EQ(volume.HeldOnMainThread(), 0);
    EXPECT_EQ(w->Reads().StuckThreads(), 1);
}

// More stuck items than the reader may leave threads for: past the bound nothing more is
// started and the scan still ends.
TEST_F(StuckVolumeScan, StuckThreadsStayWithinTheBound) {
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(root.App(QStringLiteral("Applications/Stuck%1.app").arg(i), {Arch::Ppc}));
    volume.StickAt("/Stuck");

    Programme* w = Programme::Instance();
    readsOf = &w->Reads();
    WAIT_FOR(!w->bar()->Visible(), 20000);
    EXPECT_EQ(w->List()->ListCount(), 0);
    EXPECT_EQ(w->Reads().StuckThreads(), rb::VolumeReader::kMaxStuckThreads);
    // The reader's threads, and at most the metadata query's walk besides.
    EXPECT_LE(volume.Held(), rb::VolumeReader::kMaxStuckThreads + 1);
    EXPECT_EQ(volume.HeldOnMainThread(), 0);
}

// The extension scan (no metadata query beside it): the window answers while a read is held,
// and the extension that cannot be read is not listed.
TEST_F(StuckVolumeScan, ExtensionScanAnswersWhileAReadIsHeld) {
    ASSERT_TRUE(root.Bundle(QStringLiteral("Library/Extensions/A.kext"), QStringLiteral("org.a"),
                            {Arch::I386}, MachOType::KextBundle));
    ASSERT_TRUE(root.Bundle(QStringLiteral("Library/Extensions/Hung.kext"),
                            QStringLiteral("org.hung"), {Arch::I386}, MachOType::KextBundle));
    ASSERT_TRUE(root.Bundle(QStringLiteral("Library/Extensions/Z.kext"), QStringLiteral("org.z"),
                            {Arch::Ppc}, MachOType::KextBundle));
    volume.StickAt("/Hung.kext/Contents");

    SystemExtensionsWindow* w = SystemExtensionsWindow::Instance();
    readsOf = &w->Reads();
    WAIT_FOR(w->Timer1()->Mode() == rb::Timer::ModeOff, 20000);
    EXPECT_EQ(SortedNames(*w->List()), "A.kext,Z.kext");
    EXPECT_GT(answeredWhileHeld, 0);
    EXPECT_EQ(volume.HeldOnMainThread(), 0);
    EXPECT_EQ(w->Reads().StuckThreads(), 1);
}

// An executable that can no longer be looked at when the `file` tool's runs are planned: the
// look is held on a reader thread, and the application counts as described by nothing.
TEST_F(StuckVolumeScan, AStuckLookAtAnExecutableKeepsTheWindowAnswering) {
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Alpha.app"), {Arch::Ppc}));
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Hung.app"), {Arch::Ppc}));
    // Only the looks at the executable itself: the bundle's own reads answer.
    volume.StickAt("/Hung.app/Contents/MacOS/");

    Programme* w = Programme::Instance();
    readsOf = &w->Reads();
    WAIT_FOR(!w->bar()->Visible(), 20000);
    // The metadata query's walk may hold a read of its own meanwhile, so that the window's
    // answers while one is held show nothing here: no read on the main thread shows it.
    EXPECT_EQ(SortedNames(*w->List()), "Alpha");
    EXPECT_EQ(volume.HeldOnMainThread(), 0);
    EXPECT_EQ(w->Reads().StuckThreads(), 1);
}

// "Im Finder zeigen" on an item that stopped answering after it was listed: the window answers
// while the look is held, and nothing is shown, as for a missing item.
TEST_F(StuckVolumeScan, RevealOfAnItemThatStoppedAnsweringShowsNothing) {
    ASSERT_TRUE(root.Bundle(QStringLiteral("Library/Extensions/A.kext"), QStringLiteral("org.a"),
                            {Arch::Ppc}, MachOType::KextBundle));
    SystemExtensionsWindow* w = SystemExtensionsWindow::Instance();
    readsOf = &w->Reads();
    WAIT_FOR(w->Timer1()->Mode() == rb::Timer::ModeOff, 20000);
    ASSERT_EQ(w->List()->ListCount(), 1);
    w->List()->SetSelected(0, true);
    volume.StickAt("/A.kext");

    w->RevealButton()->Push();
    EXPECT_EQ(fileManager.shown, QStringList());
    EXPECT_GT(answeredWhileHeld, 0);
    EXPECT_EQ(volume.HeldOnMainThread(), 0);
    EXPECT_EQ(w->Reads().StuckThreads(), 1);
}

// The same on a real volume whose reads never return, where the machine can mount one: an
// icon file and a companion that lead onto it hold up a reader thread each in the kernel, the
// scan ends without them, and the threads end once the volume goes.
class FuseVolumeScan : public ScanWindowTest {
  protected:
    void SetUp() override {
        ScanWindowTest::SetUp();
        layer.services.volumeReadLimitMs = 200;
        // A read that holds the main thread would hold it for good: the volume then goes after
        // a while, so that the read fails and the test fails instead of hanging.
        watchdog = std::thread([this] {
            std::unique_lock lock(watchdogMutex);
            if (!watchdogWake.wait_for(lock, std::chrono::seconds(10), [this] { return done; })) {
                releasedByWatchdog = true;
                fuse.Release();
            }
        });
    }
    void TearDown() override {
        {
            const std::lock_guard lock(watchdogMutex);
            done = true;
        }
        watchdogWake.notify_all();
        watchdog.join();
        EXPECT_FALSE(releasedByWatchdog) << "a read of the stuck volume held the main thread";
        fuse.Release();
        if (readsOf != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return readsOf->StuckThreads() == 0; }, 10000));
        }
        ScanWindowTest::TearDown();
    }
    // `relative` made a link to a file of the stuck volume.
    bool LinkToStuck(const QString& relative, const char* name) const {
        return QFile::link(fuse.Path() + QLatin1Char('/') + QLatin1String(name),
                           root.Path(relative));
    }

    StuckVolume fuse;
    const rb::VolumeReader* readsOf = nullptr;
    std::thread watchdog;
    std::mutex watchdogMutex;
    std::condition_variable watchdogWake;
    bool done = false;
    bool releasedByWatchdog = false;
};

TEST_F(FuseVolumeScan, IconsAndCompanionsThatNeverAnswer) {
    if (!fuse.Ok()) GTEST_SKIP() << "no FUSE volume can be mounted here";
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Alpha.app"), {Arch::Ppc}));
    ASSERT_TRUE(root.Write(QStringLiteral("Applications/Classic"), "classic"));
    ASSERT_TRUE(LinkToStuck(QStringLiteral("Applications/._Classic"), "companion"));
    fixtures::BundleContents contents;
    contents.rawInfoPlist = QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>CFBundleExecutable</key><string>Icon</string>"
        "<key>CFBundleIconFile</key><string>app</string></dict></plist>");
    contents.executableName = QStringLiteral("Icon");
    contents.executable = fixtures::ThinMachO(Arch::Ppc, MachOType::Executable);
    ASSERT_TRUE(fixtures::MakeBundle(root.Path(QStringLiteral("Applications/Icon.app")), contents));
    ASSERT_TRUE(root.MakeDir(QStringLiteral("Applications/Icon.app/Contents/Resources")));
    ASSERT_TRUE(
        LinkToStuck(QStringLiteral("Applications/Icon.app/Contents/Resources/app.icns"), "icon"));

    Programme* w = Programme::Instance();
    readsOf = &w->Reads();
    WAIT_FOR(!w->bar()->Visible(), 20000);
    rb::Listbox* list = w->List();
    EXPECT_EQ(SortedNames(*list), "Alpha,Icon");
    for (int i = 0; i < list->ListCount(); ++i) {
        const bool stuckIcon = list->Cell(i, 1) == QStringLiteral("Icon");
        EXPECT_EQ(list->RowPicture(i) == nullptr, stuckIcon) << list->Cell(i, 1).toStdString();
    }
    EXPECT_EQ(w->Reads().StuckThreads(), 2);
    EXPECT_GE(fuse.WaitingReads(), 2);
}

}  // namespace
