/*
 * Checks rb::LaunchServicesFindApplicationForInfoMBS, which finds an application bundle by its
 * CFBundleIdentifier, on an Applications folder built inside a TestTree that ScopedMacRoot hands
 * to the code as its root. Find passes only the identifier and turns the returned item into its
 * native path, empty when nothing is found. The tests pin down the search's rules: matching that
 * ignores case, a depth limit, no descent into bundles, the shallower of two matches, links
 * followed only while they stay inside the tree, each folder listed once, a budget of entries, and
 * unusable Info.plist files skipped without blocking.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>

#include "TestTree.h"
#include "platform/base/Plist.h"
#include "platform/os/LaunchServicesMBS.h"

namespace {

class LaunchServicesTest : public ::testing::Test {
  protected:
    TestTree tree;
    ScopedMacRoot root{tree.Root()};

    void AddApp(const QString& relative, const char* bundleID, bool binary = false) {
        tree.Write(relative + QStringLiteral("/Contents/Info.plist"),
                   PlistOf({{"CFBundleIdentifier", bundleID}, {"CFBundleName", "X"}}, binary));
    }
    QString Find(const char* bundleID) {
        const rb::FolderItemPtr app = rb::LaunchServicesFindApplicationForInfoMBS(
            QString(), QLatin1String(bundleID), QString());
        // A null FolderItemPtr becomes an empty string, so the tests compare against QString() for
        // "not found".
        return app ? app->NativePath() : QString();
    }
};

TEST_F(LaunchServicesTest, FindsBundleByIdentifierIgnoringCase) {
    AddApp(QStringLiteral("Applications/Safari.app"), "com.apple.Safari");
    AddApp(QStringLiteral("Applications/App Store.app"), "com.apple.AppStore", true);
    AddApp(QStringLiteral("Applications/Utilities/Terminal.app"), "com.apple.Terminal");
    AddApp(QStringLiteral("Applications/A/B/C/Deep.app"), "example.deep");
    AddApp(QStringLiteral("Applications/A/B/C/D/TooDeep.app"), "example.toodeep");
    AddApp(QStringLiteral("Applications/Safari.app/Contents/Helper.app"), "example.helper");
    AddApp(QStringLiteral("Applications/Plain"), "example.plain");  // not a bundle name
    AddApp(QStringLiteral("Library/Other.app"), "example.other");   // outside /Applications

    struct Case {
        const char* bundleID;
        QString expected;
    };
    // Traced: App Store's binary plist matches in lower case and Safari in upper case; Deep.app,
    // three folders below Applications, is found, while TooDeep.app, four below, is past the depth
    // limit; Helper.app is not found because bundles are not entered; Plain lacks the .app name;
    // Library/Other.app is outside Applications; a prefix of an identifier and the empty
    // identifier match nothing.
    const Case cases[] = {
        {"com.apple.appstore", QStringLiteral("Applications/App Store.app")},
        {"COM.APPLE.SAFARI", QStringLiteral("Applications/Safari.app")},
        {"com.apple.Terminal", QStringLiteral("Applications/Utilities/Terminal.app")},
        {"example.deep", QStringLiteral("Applications/A/B/C/Deep.app")},
        {"example.toodeep", {}},
        {"example.helper", {}},
        {"example.plain", {}},
        {"example.other", {}},
        {"com.apple", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.bundleID), c.expected.isEmpty() ? QString() : tree.Path(c.expected))
            << c.bundleID;
}

// A folder whose name is no UTF-8 is searched, and the bundle found leads back to its bytes.
TEST_F(LaunchServicesTest, FindsBundlesBelowForeignNames) {
    const QString app =
        tree.Path(QStringLiteral("Applications/")) + fixtures::FromBytes("Spiele\xff/Caf\xe9.app");
    ASSERT_TRUE(fixtures::WriteFile(app + QStringLiteral("/Contents/Info.plist"),
                                    PlistOf({{"CFBundleIdentifier", "example.cafe"}}, false)));
    EXPECT_EQ(Find("example.cafe"), app);
    // The tree's contents, the non-UTF-8 folder included, are removed with
    // fixtures::RemoveContents.
    fixtures::RemoveContents(tree.Root());
}

TEST_F(LaunchServicesTest, ShallowerBundleWins) {
    // Old/App Store.app is two levels down and Z.app one; Z.app wins although Old sorts first, so
    // depth decides ahead of name order.
    AddApp(QStringLiteral("Applications/Old/App Store.app"), "com.apple.appstore");
    AddApp(QStringLiteral("Applications/Z.app"), "com.apple.appstore");
    EXPECT_EQ(Find("com.apple.appstore"), tree.Path(QStringLiteral("Applications/Z.app")));
}

TEST_F(LaunchServicesTest, NoApplicationsFolder) {
    EXPECT_EQ(Find("com.apple.appstore"), QString());
}

TEST_F(LaunchServicesTest, FollowsLinksOnlyInsideTheTree) {
    TestTree outside;
    outside.Write(QStringLiteral("Elsewhere.app/Contents/Info.plist"),
                  PlistOf({{"CFBundleIdentifier", "example.elsewhere"}}, false));
    AddApp(QStringLiteral("Applications/Real/Inside.app"), "example.inside");
    tree.MakeDir(QStringLiteral("Applications/Links"));
    ASSERT_TRUE(QFile::link(outside.Path(QStringLiteral("Elsewhere.app")),
                            tree.Path(QStringLiteral("Applications/Links/Elsewhere.app"))));
    // The link to a bundle inside the tree is followed, and the answer is the link's own path one
    // level down, not Real/Inside.app two levels down.
    ASSERT_TRUE(QFile::link(tree.Path(QStringLiteral("Applications/Real/Inside.app")),
                            tree.Path(QStringLiteral("Applications/Inside.app"))));
    // A loop must end at the depth limit.
    ASSERT_TRUE(QFile::link(tree.Path(QStringLiteral("Applications")),
                            tree.Path(QStringLiteral("Applications/Links/Loop"))));

    // Elsewhere.app is reached only through a link out of the tree, so it is not found.
    EXPECT_EQ(Find("example.elsewhere"), QString());
    EXPECT_EQ(Find("example.inside"), tree.Path(QStringLiteral("Applications/Inside.app")));
}

// Links that lead back into the tree: before, 60 of them took minutes (each path through them
// was walked); now each folder is listed once.
TEST_F(LaunchServicesTest, LinkFanVisitsEachFolderOnce) {
    AddApp(QStringLiteral("Applications/Sub/Deep/Found.app"), "example.found");
    // Each l### links to "." (Applications itself) and each l###x to ".." (the tree root), so the
    // same folders can be reached through ever more paths; the found and the missing search
    // together must end within two seconds.
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("Applications/l%1").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::link(QStringLiteral("."), tree.Path(name)));
        ASSERT_TRUE(QFile::link(QStringLiteral(".."), tree.Path(name + QStringLiteral("x"))));
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Find("example.found"), tree.Path(QStringLiteral("Applications/Sub/Deep/Found.app")));
    EXPECT_EQ(Find("example.missing"), QString());
    EXPECT_LT(timer.elapsed(), 2000);  // generous: minutes before
}

// Links leaving the tree, at each place a bundle is reached through: nothing outside answers.
TEST_F(LaunchServicesTest, LinksLeavingTheTreeAreNotFollowed) {
    TestTree outside;
    outside.Write(QStringLiteral("Host.app/Contents/Info.plist"),
                  PlistOf({{"CFBundleIdentifier", "example.host"}}, false));
    outside.Write(QStringLiteral("Applications/Other.app/Contents/Info.plist"),
                  PlistOf({{"CFBundleIdentifier", "example.other"}}, false));
    // Creates the link's parent folder first; an ASSERT failing inside this lambda returns from
    // the lambda only.
    const auto link = [&](const QString& target, const char* at) {
        tree.MakeDir(QFileInfo(tree.Path(QLatin1String(at))).dir().path());
        ASSERT_TRUE(QFile::link(target, tree.Path(QLatin1String(at)))) << at;
    };
    // A bundle whose Contents, or whose Info.plist, is elsewhere.
    link(outside.Path(QStringLiteral("Host.app/Contents")), "Applications/A.app/Contents");
    link(outside.Path(QStringLiteral("Host.app/Contents/Info.plist")),
         "Applications/B.app/Contents/Info.plist");
    // A folder leading to the host's root.
    link(QStringLiteral("/"), "Applications/Root");
    // None of the three ways out, a linked Contents, a linked Info.plist or a link to /, yields
    // the host's bundle.
    EXPECT_EQ(Find("example.host"), QString());

    // Contents linked to another bundle inside the tree is fine.
    AddApp(QStringLiteral("Applications/Real.app"), "example.real");
    link(tree.Path(QStringLiteral("Applications/Real.app/Contents")),
         "Applications/Alias.app/Contents");
    // Alias.app's Contents links to Real.app/Contents within the tree and is accepted; both
    // bundles are one level down, and the expected answer is Alias.app.
    EXPECT_EQ(Find("example.real"), tree.Path(QStringLiteral("Applications/Alias.app")));
}

TEST_F(LaunchServicesTest, ApplicationsLinkedOutOfTheVolumeIsNotSearched) {
    TestTree outside;
    outside.Write(QStringLiteral("Other.app/Contents/Info.plist"),
                  PlistOf({{"CFBundleIdentifier", "example.other"}}, false));
    // Applications itself is the link out of the tree, so nothing below it is searched.
    ASSERT_TRUE(QFile::link(outside.Root(), tree.Path(QStringLiteral("Applications"))));
    EXPECT_EQ(Find("example.other"), QString());
}

// Past its budget of entries the search gives up with "not found".
TEST_F(LaunchServicesTest, EndsAfterItsBudgetOfEntries) {
    AddApp(QStringLiteral("Applications/Sub/Late.app"), "example.late");
    tree.MakeDir(QStringLiteral("Applications/Junk"));
    // Creates empty files f<from> to f<to - 1> in Junk, each one entry the search counts.
    const auto fill = [&](qint64 from, qint64 to) {
        for (qint64 i = from; i < to; ++i) {
            QFile f(tree.Path(QStringLiteral("Applications/Junk/f%1").arg(i)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    };
    // With K = kMaxLaunchServicesEntries, K - 100 entries in Junk leave budget for Sub and
    // Late.app; filling Junk up to K entries uses the whole budget before Sub is reached.
    fill(0, rb::kMaxLaunchServicesEntries - 100);
    EXPECT_EQ(Find("example.late"), tree.Path(QStringLiteral("Applications/Sub/Late.app")));
    fill(rb::kMaxLaunchServicesEntries - 100, rb::kMaxLaunchServicesEntries);
    EXPECT_EQ(Find("example.late"), QString());  // Junk is listed before Sub
}

// Info.plist files the search cannot use are passed over quickly and without blocking.
TEST_F(LaunchServicesTest, UnreadableInfoPlistsArePassedOver) {
    tree.MakeDir(QStringLiteral("Applications/Fifo.app/Contents"));
    // An Info.plist that is a FIFO would block a plain open for reading until some writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(
                           tree.Path(QStringLiteral("Applications/Fifo.app/Contents/Info.plist")))
                           .constData(),
                       0600),
              0);
    tree.MakeDir(QStringLiteral("Applications/Zero.app/Contents"));
    // /dev/zero never ends, so a read without a bound would never finish.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/zero"),
                    tree.Path(QStringLiteral("Applications/Zero.app/Contents/Info.plist"))));
    const QByteArray big = PlistOf({{"CFBundleIdentifier", "example.big"}}, false);
    // A valid plist followed by kMaxPlistFileBytes spaces, so the file is over the size limit
    // although its identifier matches.
    tree.Write(QStringLiteral("Applications/Big.app/Contents/Info.plist"),
               big + QByteArray(rb::kMaxPlistFileBytes, ' '));
    // Fifty links to Big.app, inside the tree and so followed, each lead to the oversized plist
    // again.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(QFile::link(tree.Path(QStringLiteral("Applications/Big.app")),
                                tree.Path(QStringLiteral("Applications/Big%1.app").arg(i))));
    // Zz.app holds the same identifier in a usable plist and is the expected answer, so each
    // unusable plist must be passed over.
    AddApp(QStringLiteral("Applications/Zz.app"), "example.big");
    EXPECT_EQ(Find("example.big"), tree.Path(QStringLiteral("Applications/Zz.app")));
}

}  // namespace
