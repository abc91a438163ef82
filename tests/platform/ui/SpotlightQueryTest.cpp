// The metadata query's stand-in on a fake Mac volume: what it finds, what it never enters,
// later changes, and stopping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/base/PathBytes.h"
#include "platform/base/RuntimeException.h"
#include "platform/os/TestTree.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpotlightQuery.h"
#include "support/ProcessLimit.h"
#include "support/Wait.h"

namespace {

const QString kProgramsQuery = QStringLiteral(
    "kMDItemContentType=\"com.apple.application-bundle\" or "
    "kMDItemContentType=\"com.apple.application\" or "
    "kMDItemContentType=\"com.apple.application-file\"");

// An AppleDouble file whose Finder information names `type`.
QByteArray AppleDouble(const char* type) {
    QByteArray bytes;
    auto be32 = [&bytes](quint32 v) {
        for (int shift : {24, 16, 8, 0}) bytes.append(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(0x00051607);
    be32(0x00020000);
    bytes.append(16, '\0');
    bytes.append('\0').append('\1');
    be32(9);
    be32(38);
    be32(32);
    bytes.append(type, 4).append(28, '\0');
    return bytes;
}

TEST(SpotlightParseTest, TheTermsThisProgramUses) {
    struct Case {
        QString query;
        bool valid, bundles, files;
    } cases[] = {
        {kProgramsQuery, true, true, true},
        {QStringLiteral("kMDItemContentType=\"com.apple.application-bundle\""), true, true, false},
        {QStringLiteral(" kMDItemContentType == \"com.apple.application-file\" "), true, false,
         true},
        {QStringLiteral("kMDItemContentType=\"com.apple.application-file\"||kMDItemContentType="
                        "\"com.apple.application-bundle\""),
         true, true, true},
        {QString(), false, false, false},
        {QStringLiteral("kMDItemContentType=\"public.plain-text\""), false, false, false},
        {QStringLiteral("kMDItemContentType=\"com.apple.application\" or"), false, false, false},
        {QStringLiteral("kMDItemContentType=\"com.apple.application\" and "
                        "kMDItemContentType=\"com.apple.application-file\""),
         false, false, false},
        {QStringLiteral("kMDItemDisplayName=\"Mail\""), false, false, false},
        {QStringLiteral("kMDItemContentType=com.apple.application"), false, false, false},
        {QStringLiteral("kMDItemContentType=\"com.apple.application\"orkMDItemContentType="
                        "\"com.apple.application\""),
         false, false, false},
    };
    for (const Case& c : cases) {
        const rb::SpotlightQuery::Selection s = rb::SpotlightQuery::Parse(c.query);
        EXPECT_EQ(s.valid, c.valid) << qPrintable(c.query);
        EXPECT_EQ(s.bundles, c.bundles) << qPrintable(c.query);
        EXPECT_EQ(s.files, c.files) << qPrintable(c.query);
    }
    rb::SpotlightQuery query;
    query.SetQuery(QStringLiteral("kMDItemFSName = \"x\""));
    EXPECT_THROW(query.Run(), rb::SpotlightException);
    EXPECT_FALSE(query.Running());
    query.SetQuery(kProgramsQuery);
    query.SetSynchronous(true);
    EXPECT_THROW(query.Run(), rb::UnsupportedOperationException);
}

class SpotlightQueryTest : public ::testing::Test {
  protected:
    TestTree tree;
    ScopedMacRoot root{tree.Root()};
    rb::SpotlightQuery query;
    std::set<QString> found;  // paths below the root
    std::vector<QString> removed;
    int events = 0;
    int duplicates = 0;

    void SetUp() override {
        query.OnChanged = [this](rb::SpotlightQuery&, const auto& added, const auto& changed,
                                 const auto& gone) {
            ++events;
            EXPECT_TRUE(changed.empty());
            for (const rb::SpotlightItemPtr& item : added)
                if (!found.insert(Relative(item->NativePath())).second) ++duplicates;
            for (const rb::SpotlightItemPtr& item : gone) {
                removed.push_back(Relative(item->NativePath()));
                found.erase(Relative(item->NativePath()));
            }
        };
    }
    void TearDown() override {
        query.Stop();
        fixtures::RemoveContents(tree.Root());
    }
    QString Relative(const QString& path) const { return QDir(tree.Root()).relativeFilePath(path); }
    void App(const QString& relative) {
        tree.MakeDir(relative + QStringLiteral("/Contents/MacOS"));
    }
    void Link(const QString& target, const QString& relative) {
        ASSERT_TRUE(QFile::link(target, tree.Path(relative)));
    }
    static std::set<QString> Set(std::initializer_list<const char*> paths) {
        std::set<QString> s;
        for (const char* p : paths) s.insert(QString::fromUtf8(p));
        return s;
    }
    bool WaitFor(const std::set<QString>& wanted) {
        return QTest::qWaitFor([&] { return found == wanted; }, 10000);
    }
    // Every event the query posted before now has arrived.
    void Drain() {
        bool marker = false;
        QMetaObject::invokeMethod(
            &query, [&marker] { marker = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&marker] { return marker; }, 10000));
    }
};

TEST_F(SpotlightQueryTest, FindsApplicationsAnywhereOnTheVolume) {
    App(QStringLiteral("Applications/Mail.app"));
    App(QStringLiteral("Applications/Mail.app/Contents/Helpers/Helper.app"));  // inside a bundle
    App(QStringLiteral("Applications/A/B/C/D/E/Deep.APP"));
    App(QStringLiteral("Users/me/Downloads/Old Tool.app"));
    tree.Write(QStringLiteral("Users/me/Classic"), "code");
    tree.Write(QStringLiteral("Users/me/._Classic"), AppleDouble("APPL"));
    tree.Write(QStringLiteral("Users/me/Notes"), "text");
    tree.Write(QStringLiteral("Users/me/._Notes"), AppleDouble("TEXT"));
    tree.Write(QStringLiteral("Library/app"), "a file named like a bundle is none");
    // Links are never followed nor reported: a loop, and a link to a bundle.
    Link(tree.Root(), QStringLiteral("Users/me/Loop"));
    Link(tree.Path(QStringLiteral("Applications/Mail.app")), QStringLiteral("Users/me/Linked.app"));
    const std::set<QString> everything = Set(
        {"Applications/Mail.app", "Applications/Mail.app/Contents/Helpers/Helper.app",
         "Applications/A/B/C/D/E/Deep.APP", "Users/me/Downloads/Old Tool.app", "Users/me/Classic"});

    query.SetQuery(kProgramsQuery);
    query.Run();
    ASSERT_TRUE(WaitFor(everything));
    Drain();
    EXPECT_EQ(found, everything);
    EXPECT_EQ(duplicates, 0);

    // One content type at a time.
    struct Case {
        const char* type;
        std::set<QString> wanted;
    } cases[] = {
        {"com.apple.application-file", Set({"Users/me/Classic"})},
        {"com.apple.application-bundle",
         Set({"Applications/Mail.app", "Applications/Mail.app/Contents/Helpers/Helper.app",
              "Applications/A/B/C/D/E/Deep.APP", "Users/me/Downloads/Old Tool.app"})},
    };
    for (const Case& c : cases) {
        found.clear();
        query.SetQuery(QStringLiteral("kMDItemContentType=\"%1\"").arg(QLatin1String(c.type)));
        query.Run();  // runs anew
        ASSERT_TRUE(WaitFor(c.wanted)) << c.type;
        Drain();
        EXPECT_EQ(found, c.wanted) << c.type;
    }
}

// The end of the first gathering is one Changed event, also when nothing was found: the
// application scan's timer waits for it on a volume without applications.
TEST_F(SpotlightQueryTest, AVolumeWithoutApplicationsStillReportsTheEndOfTheGathering) {
    tree.Write(QStringLiteral("System/Library/CoreServices/SystemVersion.plist"), "");
    int empty = 0;
    query.OnChanged = [&](rb::SpotlightQuery&, const auto& added, const auto&, const auto& gone) {
        ++events;
        if (added.empty() && gone.empty()) ++empty;
    };
    query.SetQuery(kProgramsQuery);
    query.Run();
    ASSERT_TRUE(QTest::qWaitFor([this] { return events > 0; }, 10000));
    Drain();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(empty, 1);
}

// Changed is a framework event: an exception escaping its handler reaches the application.
TEST_F(SpotlightQueryTest, AnExceptionInChangedReachesTheApplication) {
    struct RecordingApp : rb::Application {
        bool Event_UnhandledException(const rb::RuntimeException& error) override {
            seen << error.ClassName();
            return true;
        }
        QStringList seen;
    } app;
    int argc = 0;
    rb::RuntimeInit(argc, nullptr);
    rb::RuntimeRegisterAppObject(&app);
    query.OnChanged = [this](rb::SpotlightQuery&, const auto&, const auto&, const auto&) {
        ++events;
        throw rb::NilObjectException();
    };
    query.SetQuery(kProgramsQuery);
    query.Run();
    const bool ended = QTest::qWaitFor([this] { return events > 0; }, 10000);
    rb::RuntimeRegisterAppObject(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(app.seen, QStringList{QStringLiteral("NilObjectException")});
}

// Names that are no UTF-8 come back as the very bytes, and their items exist.
TEST_F(SpotlightQueryTest, ForeignNamesAreFoundByTheirBytes) {
    const QString apps = tree.Path(QStringLiteral("Applications/"));
    for (const char* name : {"Caf\xe9 PPC.app/Contents", "Spiele\xff/Deep PPC.app/Contents"})
        ASSERT_TRUE(
            fixtures::WriteFile(apps + fixtures::FromBytes(name) + QStringLiteral("/x"), ""));
    query.SetQuery(kProgramsQuery);
    std::vector<rb::SpotlightItemPtr> items;
    query.OnChanged = [&](rb::SpotlightQuery&, const auto& added, const auto&, const auto&) {
        items.insert(items.end(), added.begin(), added.end());
    };
    query.Run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return items.size() == 2; }, 10000));
    std::set<QByteArray> bytes;
    for (const rb::SpotlightItemPtr& item : items) {
        ASSERT_NE(item->File(), nullptr) << qPrintable(item->NativePath());
        bytes.insert(rb::EncodePath(item->NativePath()));
    }
    const QByteArray base = rb::EncodePath(apps);
    EXPECT_EQ(bytes,
              (std::set<QByteArray>{base + "Caf\xe9 PPC.app", base + "Spiele\xff/Deep PPC.app"}));
}

TEST_F(SpotlightQueryTest, ApplicationsThatAppearOrGoLaterAreReported) {
    App(QStringLiteral("Applications/Mail.app"));
    App(QStringLiteral("Users/me/Tools/Old.app"));
    query.SetQuery(kProgramsQuery);
    query.Run();
    // What changes after the first reading is seen, whether the watch has begun or not.
    ASSERT_TRUE(WaitFor(Set({"Applications/Mail.app", "Users/me/Tools/Old.app"})));

    App(QStringLiteral("Users/me/Tools/New.app"));
    // A whole folder moved into Applications at once.
    App(QStringLiteral("Staging/Suite/Tool.app"));
    ASSERT_TRUE(QDir().rename(tree.Path(QStringLiteral("Staging/Suite")),
                              tree.Path(QStringLiteral("Applications/Suite"))));
    ASSERT_TRUE(WaitFor(Set({"Applications/Mail.app", "Users/me/Tools/Old.app",
                             "Users/me/Tools/New.app", "Applications/Suite/Tool.app"})));

    ASSERT_TRUE(QDir(tree.Path(QStringLiteral("Users/me/Tools/Old.app"))).removeRecursively());
    ASSERT_TRUE(WaitFor(
        Set({"Applications/Mail.app", "Users/me/Tools/New.app", "Applications/Suite/Tool.app"})));
    EXPECT_EQ(removed, std::vector<QString>{QStringLiteral("Users/me/Tools/Old.app")});
    EXPECT_EQ(duplicates, 0);
}

TEST_F(SpotlightQueryTest, StopEndsTheWalkAndNoEventFollows) {
    // Enough to still be walking when Stop comes.
    for (int i = 0; i < 50; ++i) App(QStringLiteral("Applications/F%1/App%1.app").arg(i));
    query.SetQuery(kProgramsQuery);
    query.Run();
    query.Stop();
    const int atStop = events;
    Drain();
    EXPECT_EQ(events, atStop);
    EXPECT_FALSE(query.Running());

    // Stopping from inside Changed, as a window's Close does.
    query.OnChanged = [this](rb::SpotlightQuery& q, const auto&, const auto&, const auto&) {
        ++events;
        q.Stop();
    };
    events = 0;
    query.Run();
    ASSERT_TRUE(QTest::qWaitFor([this] { return events == 1; }, 10000));
    Drain();
    EXPECT_EQ(events, 1);
    App(QStringLiteral("Applications/Later.app"));
    Drain();
    EXPECT_EQ(events, 1);
}

TEST_F(SpotlightQueryTest, AQueryDestroyedWhileWalkingEndsCleanly) {
    for (int i = 0; i < 50; ++i) App(QStringLiteral("Applications/F%1/App%1.app").arg(i));
    auto* running = new rb::SpotlightQuery;
    running->SetQuery(kProgramsQuery);
    running->Run();
    delete running;
    QCoreApplication::processEvents();
}

// With no thread to be had (the user's process limit reached), Run still ends the gathering,
// with nothing found, so that the scan goes on with its own walk; and it keeps no descriptor.
// In a process of its own, held by the process limit.
TEST_F(SpotlightQueryTest, NoThreadToBeHadEndsTheGatheringWithNothingFound) {
    if (!ProcessLimitCanHold()) GTEST_SKIP() << "no process limit can hold here";
    App(QStringLiteral("Applications/Mail.app"));
    const auto run = [this] {
        const auto fail = [](const char* what) {
            std::fprintf(stderr, "%s\n", what);
            std::_Exit(1);
        };
        const auto openDescriptors = [] {
            int open = 0;
            for (int fd = 0; fd < 1024; ++fd)
                if (::fcntl(fd, F_GETFD) != -1) ++open;
            return open;
        };
        rlimit limit{};
        if (const char* why = HoldWithNoThreadToBeHad(limit)) fail(why);
        const int before = openDescriptors();
        query.SetQuery(kProgramsQuery);
        try {
            query.Run();
        } catch (const std::exception& e) {
            fail(e.what());
        }
        if (!QTest::qWaitFor([this] { return events > 0; }, 10000))
            fail("the gathering never ended");
        Drain();
        if (events != 1 || !found.empty()) fail("not one event with nothing found");
        if (openDescriptors() != before) fail("a descriptor was left open");
        query.Stop();
        std::fflush(nullptr);
        std::_Exit(0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// Another file system mounted inside the volume is not entered: /dev (devtmpfs) holds /dev/shm
// (tmpfs) on every Linux machine of this kind.
TEST(SpotlightMountTest, NeverEntersAnotherFileSystem) {
    struct stat dev {
    }, shm{};
    if (::stat("/dev", &dev) != 0 || ::stat("/dev/shm", &shm) != 0 || dev.st_dev == shm.st_dev)
        GTEST_SKIP() << "no separate /dev/shm here";
    const QString name =
        QStringLiteral("kelvaro-spotlight-%1").arg(QCoreApplication::applicationPid());
    const QString near = QStringLiteral("/dev/") + name;
    const QString far = QStringLiteral("/dev/shm/") + name;
    if (!QDir().mkpath(near + QStringLiteral("/Near.app")) ||
        !QDir().mkpath(far + QStringLiteral("/Far.app")))
        GTEST_SKIP() << "cannot write under /dev";
    {
        ScopedMacRoot root(QStringLiteral("/dev"));
        std::set<QString> found;
        rb::SpotlightQuery query;
        query.OnChanged = [&found](rb::SpotlightQuery&, const auto& added, const auto&,
                                   const auto&) {
            for (const rb::SpotlightItemPtr& item : added) found.insert(item->NativePath());
        };
        query.SetQuery(kProgramsQuery);
        query.Run();
        // Watching begins after the walk: an application seen in a watched folder afterwards
        // marks the walk's end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !found.empty(); }, 10000));
        QDir().mkpath(near + QStringLiteral("/Later.app"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return found.size() >= 2; }, 10000));
        EXPECT_EQ(found, (std::set<QString>{near + QStringLiteral("/Near.app"),
                                            near + QStringLiteral("/Later.app")}));
    }
    QDir(near).removeRecursively();
    QDir(far).removeRecursively();
}

// A listing of the disk, through the query's seam, that the test can hold up and hide names
// from. Shared with the query's thread, which may outlive the test's objects.
struct Listing {
    std::mutex mutex;
    std::condition_variable changed;
    QSet<QString> hidden;  // paths left out of their folder's listing
    QString holdAt;        // a folder whose listing waits for `release`
    bool holding = false;  // the thread waits there now
    bool release = false;
    bool timedOut = false;  // the wait ended by its bound, not by `release`
    QString slowAt;         // a folder whose listing takes 150 ms
    std::map<QString, int> calls;

    static std::shared_ptr<Listing> Install(rb::SpotlightQuery& query) {
        auto listing = std::make_shared<Listing>();
        rb::SpotlightQuery::Seams seams;
        seams.list = [listing](const QString& folder) { return listing->List(folder); };
        query.SetSeams(seams);
        return listing;
    }

    std::optional<QStringList> List(const QString& folder) {
        std::unique_lock lock(mutex);
        if (folder == slowAt) {
            // A slow volume, not a wait for anything: the walk goes on afterwards.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            lock.lock();
        }
        if (folder == holdAt) {
            holding = true;
            changed.notify_all();
            timedOut =
                !changed.wait_for(lock, std::chrono::seconds(10), [this] { return release; });
        }
        QDir dir(folder);
        if (!dir.exists()) return std::nullopt;
        QStringList names;
        for (const QString& name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!hidden.contains(dir.filePath(name))) names << name;
        ++calls[folder];
        return names;
    }
    int Calls(const QString& folder) {
        std::lock_guard lock(mutex);
        return calls[folder];
    }
    bool Holding() {
        std::lock_guard lock(mutex);
        return holding;
    }
    bool TimedOut() {
        std::lock_guard lock(mutex);
        return timedOut;
    }
    void Release() {
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    void Show(const QString& path) {
        std::lock_guard lock(mutex);
        hidden.remove(path);
    }
};

// Stop does not wait for a walk held up in a listing (a volume that stopped answering): the
// thread ends by itself once the listing returns, without touching the query, and lets go of
// what it holds.
TEST_F(SpotlightQueryTest, StopDoesNotWaitForAWalkThatIsHeldUp) {
    App(QStringLiteral("Applications/Stuck/Inside.app"));
    auto* held = new rb::SpotlightQuery;
    int heldEvents = 0;
    held->OnChanged = [&heldEvents](rb::SpotlightQuery&, const auto&, const auto&, const auto&) {
        ++heldEvents;
    };
    std::shared_ptr<Listing> listing = Listing::Install(*held);
    listing->holdAt = tree.Path(QStringLiteral("Applications/Stuck"));
    const std::weak_ptr<Listing> alive = listing;
    held->SetQuery(kProgramsQuery);
    held->Run();
    WAIT_FOR(listing->Holding(), 10000);
    held->Stop();  // would wait for the listing's bound of 10 s if it joined the thread
    delete held;   // the thread may not touch it when it wakes
    listing->Release();
    EXPECT_FALSE(listing->TimedOut()) << "Stop waited for the walk";
    listing.reset();
    // The thread ends and lets go of its seam (it held the last reference).
    WAIT_FOR(alive.expired(), 10000);
    QCoreApplication::processEvents();
    EXPECT_EQ(heldEvents, 0);
}

// A result found early is delivered while the walk goes on; what changes in a folder after
// the walk read it and before its watch began is caught up on.
TEST_F(SpotlightQueryTest, ChangesDuringTheWalkAreNotLost) {
    App(QStringLiteral("Applications/Old.app"));
    tree.MakeDir(QStringLiteral("Applications/Sub/Deeper"));
    std::shared_ptr<Listing> listing = Listing::Install(query);
    listing->slowAt = tree.Path(QStringLiteral("Applications/Sub"));
    listing->holdAt = tree.Path(QStringLiteral("Applications/Sub/Deeper"));
    query.SetQuery(kProgramsQuery);
    query.Run();
    WAIT_FOR(found == Set({"Applications/Old.app"}), 10000);
    ASSERT_TRUE(listing->Holding()) << "the walk had ended before its first result came";
    ASSERT_TRUE(QDir(tree.Path(QStringLiteral("Applications/Old.app"))).removeRecursively());
    App(QStringLiteral("Applications/New.app"));
    listing->Release();
    EXPECT_TRUE(WaitFor(Set({"Applications/New.app"})));
}

// When the kernel dropped change events, every watched folder is read again: what came and
// went there unseen is reported.
TEST_F(SpotlightQueryTest, AnOverflowOfTheChangeQueueRereadsEveryWatchedFolder) {
    App(QStringLiteral("Applications/Old.app"));
    App(QStringLiteral("Users/me/Tools/Old.app"));
    App(QStringLiteral("Users/me/Tools/New.app"));
    std::shared_ptr<Listing> listing = Listing::Install(query);
    const QString tools = tree.Path(QStringLiteral("Users/me/Tools"));
    listing->hidden.insert(tools + QStringLiteral("/New.app"));
    query.SetQuery(kProgramsQuery);
    query.Run();
    ASSERT_TRUE(WaitFor(Set({"Applications/Old.app", "Users/me/Tools/Old.app"})));
    // Read by the walk and once more when its watch began: from now on only a change reads it.
    WAIT_FOR(listing->Calls(tools) == 2, 10000);
    listing->Show(tools + QStringLiteral("/New.app"));
    {
        std::lock_guard lock(listing->mutex);
        listing->hidden.insert(tree.Path(QStringLiteral("Applications/Old.app")));
    }
    query.FeedChangeEvent(IN_Q_OVERFLOW);
    EXPECT_TRUE(WaitFor(Set({"Users/me/Tools/Old.app", "Users/me/Tools/New.app"})));
    EXPECT_EQ(removed, std::vector<QString>{QStringLiteral("Applications/Old.app")});
}

// Watching follows what the user does after the first gathering. Each step changes the volume
// and waits for what the query then reports; a marker application put beside a change shows
// that the query has taken the change in before the next step.
TEST_F(SpotlightQueryTest, WatchingFollowsTheUser) {
    const QByteArray appl = QByteArray("APPL").append(28, '\0');
    const QString xattrProbe = tree.Path(QStringLiteral("probe"));
    tree.Write(QStringLiteral("probe"), "");
    const bool xattrs =
        ::setxattr(rb::EncodePath(xattrProbe).constData(), "user.com.apple.FinderInfo",
                   appl.constData(), static_cast<size_t>(appl.size()), 0) == 0;
    QFile::remove(xattrProbe);

    struct Step {
        std::function<void()> change;
        std::set<QString> then;  // everything found after it
    };
    struct Case {
        const char* name;
        std::function<void()> before;  // the volume at the start
        std::vector<Step> steps;
        bool needsXattrs = false;
    };
    const auto rm = [this](const char* relative) {
        ASSERT_TRUE(QDir(tree.Path(QString::fromUtf8(relative))).removeRecursively());
    };
    const auto mkdir = [this](const char* relative) { tree.MakeDir(QString::fromUtf8(relative)); };
    const auto app = [this](const char* relative) { App(QString::fromUtf8(relative)); };
    const auto companion = [this](const char* relative, const char* type) {
        tree.Write(QString::fromUtf8(relative), AppleDouble(type));
    };
    const std::vector<Case> cases = {
        {"a watched folder made anew in Applications",
         [&] { app("Applications/g000/A.app"); },
         {{[&] { rm("Applications/g000"); }, {}},
          {[&] {
               mkdir("Applications/g000");
               app("Applications/M1.app");
           },
           Set({"Applications/M1.app"})},
          {[&] { app("Applications/g000/C.app"); },
           Set({"Applications/M1.app", "Applications/g000/C.app"})}}},
        {"a watched folder made anew where nothing above it is watched",
         [&] { app("Users/me/Tools/Old.app"); },
         {{[&] { rm("Users/me/Tools"); }, {}},
          {[&] { mkdir("Users/me/Tools"); }, {}},
          {[&] { app("Users/me/Tools/New.app"); }, Set({"Users/me/Tools/New.app"})},
          {[&] { rm("Users/me"); }, {}},
          {[&] { app("Users/me/Tools/Third.app"); }, Set({"Users/me/Tools/Third.app"})}}},
        {"a new empty folder in Applications, and one in another watched folder",
         [&] { app("Users/me/Tools/Old.app"); },
         {{[&] {
               mkdir("Applications/Games");
               mkdir("Users/me/Tools/More");
               app("Applications/M1.app");
               app("Users/me/Tools/M2.app");
           },
           Set({"Users/me/Tools/Old.app", "Applications/M1.app", "Users/me/Tools/M2.app"})},
          {[&] {
               app("Applications/Games/Foo.app");
               app("Users/me/Tools/More/Bar.app");
           },
           Set({"Users/me/Tools/Old.app", "Applications/M1.app", "Users/me/Tools/M2.app",
                "Applications/Games/Foo.app", "Users/me/Tools/More/Bar.app"})}}},
        {"an empty folder that was in Applications from the start",
         [&] { mkdir("Applications/Utilities"); },
         {{[&] { app("Applications/Utilities/Foo.app"); },
           Set({"Applications/Utilities/Foo.app"})}}},
        {"a companion rewritten, then renamed over",
         [&] {
             app("Users/me/Tools/Old.app");
             tree.Write(QStringLiteral("Users/me/Tools/Classic"), "code");
             companion("Users/me/Tools/._Classic", "TEXT");
         },
         {{[&] { companion("Users/me/Tools/._Classic", "APPL"); },
           Set({"Users/me/Tools/Old.app", "Users/me/Tools/Classic"})},
          {[&] {
               companion("Users/me/Tools/._tmp", "TEXT");
               ASSERT_EQ(
                   ::rename(rb::EncodePath(tree.Path(QStringLiteral("Users/me/Tools/._tmp")))
                                .constData(),
                            rb::EncodePath(tree.Path(QStringLiteral("Users/me/Tools/._Classic")))
                                .constData()),
                   0);
           },
           Set({"Users/me/Tools/Old.app"})}}},
        {"a Finder-information attribute set",
         [&] {
             app("Users/me/Tools/Old.app");
             tree.Write(QStringLiteral("Users/me/Tools/Plain"), "code");
         },
         {{[&] {
               ASSERT_EQ(
                   ::setxattr(rb::EncodePath(tree.Path(QStringLiteral("Users/me/Tools/Plain")))
                                  .constData(),
                              "user.com.apple.FinderInfo", appl.constData(),
                              static_cast<size_t>(appl.size()), 0),
                   0);
           },
           Set({"Users/me/Tools/Old.app", "Users/me/Tools/Plain"})}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsXattrs && !xattrs) {
            GTEST_SKIP() << "no user extended attributes where the test writes";
        }
        query.Stop();
        fixtures::RemoveContents(tree.Root());
        found.clear();
        removed.clear();
        tree.MakeDir(QStringLiteral("Applications"));
        c.before();
        events = 0;
        query.SetQuery(kProgramsQuery);
        query.Run();
        WAIT_FOR(events > 0, 10000);  // the first gathering has ended: nothing is left to walk
        Drain();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "step " << i + 1);
            c.steps[i].change();
            ASSERT_TRUE(WaitFor(c.steps[i].then)) << ::testing::PrintToString(found);
        }
    }
}

// At most the cap of folders is watched, Applications first; past it the query says so once
// and goes on without watching.
TEST_F(SpotlightQueryTest, WatchesStopAtTheCap) {
    FakeLog log;
    ServicesLayer layer;
    layer.services.log = &log;
    tree.MakeDir(QStringLiteral("Applications"));
    App(QStringLiteral("Users/me/Tools/Old.app"));
    App(QStringLiteral("Users/you/Tools/Old.app"));
    rb::SpotlightQuery::Seams seams;
    seams.maxWatches = 1;
    query.SetSeams(seams);
    query.SetQuery(kProgramsQuery);
    query.Run();
    ASSERT_TRUE(WaitFor(Set({"Users/me/Tools/Old.app", "Users/you/Tools/Old.app"})));
    // Past the cap: neither Tools folder nor a new folder in Applications is watched.
    App(QStringLiteral("Users/me/Tools/New.app"));
    tree.MakeDir(QStringLiteral("Applications/Games"));
    App(QStringLiteral("Applications/Marker.app"));
    ASSERT_TRUE(WaitFor(
        Set({"Users/me/Tools/Old.app", "Users/you/Tools/Old.app", "Applications/Marker.app"})));
    App(QStringLiteral("Applications/Games/Foo.app"));
    App(QStringLiteral("Applications/Second.app"));
    ASSERT_TRUE(WaitFor(Set({"Users/me/Tools/Old.app", "Users/you/Tools/Old.app",
                             "Applications/Marker.app", "Applications/Second.app"})));
    Drain();
    const QStringList capLines = log.lines.filter(QStringLiteral("no further folder is watched"));
    EXPECT_EQ(capLines.size(), 1) << qPrintable(log.lines.join(QLatin1Char('\n')));
}

}  // namespace
