#include <gtest/gtest.h>

#include "TestTree.h"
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

TEST_F(LaunchServicesTest, ShallowerBundleWins) {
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
    ASSERT_TRUE(QFile::link(tree.Path(QStringLiteral("Applications/Real/Inside.app")),
                            tree.Path(QStringLiteral("Applications/Inside.app"))));
    // A loop must end at the depth limit.
    ASSERT_TRUE(QFile::link(tree.Path(QStringLiteral("Applications")),
                            tree.Path(QStringLiteral("Applications/Links/Loop"))));

    EXPECT_EQ(Find("example.elsewhere"), QString());
    EXPECT_EQ(Find("example.inside"), tree.Path(QStringLiteral("Applications/Inside.app")));
}

}  // namespace
