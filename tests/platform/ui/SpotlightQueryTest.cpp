// The metadata query's stand-in on a fake Mac volume: what it finds, what it never enters,
// later changes, and stopping.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <set>

#include "platform/base/PathBytes.h"
#include "platform/os/TestTree.h"
#include "platform/ui/SpotlightQuery.h"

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
    ASSERT_TRUE(WaitFor(Set({"Applications/Mail.app", "Users/me/Tools/Old.app"})));
    ASSERT_TRUE(QTest::qWaitFor([this] { return query.WatchedFolders().size() == 2; }, 10000))
        << qPrintable(query.WatchedFolders().join(QLatin1Char(',')));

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
    EXPECT_TRUE(query.WatchedFolders().isEmpty());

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
        EXPECT_TRUE(QTest::qWaitFor([&] { return !query.WatchedFolders().isEmpty(); }, 10000));
        EXPECT_EQ(found, std::set<QString>{near + QStringLiteral("/Near.app")});
    }
    QDir(near).removeRecursively();
    QDir(far).removeRecursively();
}

// What changes in a folder after the walk read it and before its watch began is caught up on;
// a result found early is delivered while the walk goes on.
TEST_F(SpotlightQueryTest, ChangesDuringTheWalkAreNotLost) {
    App(QStringLiteral("Applications/Old.app"));
    for (int i = 0; i < 60000; ++i) tree.MakeDir(QStringLiteral("Applications/Big/D%1/E").arg(i));
    query.SetQuery(kProgramsQuery);
    query.Run();
    ASSERT_TRUE(QTest::qWaitFor([this] { return events > 0; }, 10000));
    // Nothing is watched before the walk has ended.
    EXPECT_TRUE(query.WatchedFolders().isEmpty()) << "Old.app waited for the end of the walk";
    ASSERT_TRUE(QDir(tree.Path(QStringLiteral("Applications/Old.app"))).removeRecursively());
    App(QStringLiteral("Applications/New.app"));
    EXPECT_TRUE(WaitFor(Set({"Applications/New.app"})));
}

// More changes than the kernel queues: every watched folder is read again.
TEST_F(SpotlightQueryTest, AnOverflowOfTheChangeQueueRereadsEveryWatchedFolder) {
    App(QStringLiteral("Applications/Old.app"));
    App(QStringLiteral("Users/me/Tools/Old.app"));
    for (int i = 0; i < 60000; ++i) tree.MakeDir(QStringLiteral("Staging/Big/D%1/E").arg(i));
    query.SetQuery(kProgramsQuery);
    query.Run();
    ASSERT_TRUE(WaitFor(Set({"Applications/Old.app", "Users/me/Tools/Old.app"})));
    ASSERT_TRUE(QTest::qWaitFor([this] { return query.WatchedFolders().size() == 2; }, 10000));
    ASSERT_TRUE(QDir().rename(tree.Path(QStringLiteral("Staging/Big")),
                              tree.Path(QStringLiteral("Applications/Big"))));
    for (int i = 0; i < 17000; ++i) tree.MakeDir(QStringLiteral("Applications/N%1").arg(i));
    App(QStringLiteral("Users/me/Tools/New.app"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return found.count(QStringLiteral("Users/me/Tools/New.app")) == 1; }, 20000));
}

}  // namespace
