#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>

#include "platform/base/CFBundleMBS.h"
#include "platform/base/PathBytes.h"
#include "platform/os/TestTree.h"
#include "support/MacFixtures.h"

namespace {

class CFBundleTest : public ::testing::Test {
  protected:
    // A name that is not UTF-8 is more than QTemporaryDir can remove.
    void TearDown() override { fixtures::RemoveContents(tree.Root()); }

    TestTree tree;

    rb::FolderItemPtr At(const QString& relative) {
        return rb::FolderItem::Make(tree.Path(relative));
    }
    // Identifier text ("<nil>" for none) and executable path below the tree ("<nil>" likewise).
    std::pair<QString, QString> Read(const QString& relative) {
        const rb::CFBundleMBSPtr bundle = rb::CreateBundleMBS(rb::NewCFURLMBSFile(At(relative)));
        if (!bundle) return {QStringLiteral("<no bundle>"), QString()};
        const rb::CFStringMBSPtr id = bundle->Identifier();
        const rb::CFURLMBSPtr exe = bundle->ExecutableFile();
        const rb::FolderItemPtr file = exe ? exe->file() : nullptr;
        return {id ? id->str() : QStringLiteral("<nil>"),
                file ? file->NativePath().mid(tree.Root().size() + 1) : QStringLiteral("<nil>")};
    }
};

TEST_F(CFBundleTest, IdentifierAndExecutableFromInfoPlist) {
    auto bundle = [this](const char* name, const QByteArray& plist, bool withExecutable = true) {
        const QString base = QLatin1String(name);
        tree.Write(base + QStringLiteral("/Contents/Info.plist"), plist);
        if (withExecutable) tree.Write(base + QStringLiteral("/Contents/MacOS/Run"), "code");
    };
    bundle("Xml.app",
           PlistOf({{"CFBundleIdentifier", "example.xml"}, {"CFBundleExecutable", "Run"}}, false));
    bundle(
        "Binary.kext",
        PlistOf({{"CFBundleIdentifier", "com.example.bin"}, {"CFBundleExecutable", "Run"}}, true));
    bundle("NoId.bundle", PlistOf({{"CFBundleExecutable", "Run"}}, false));
    bundle("NoExe.app", PlistOf({{"CFBundleIdentifier", "example.noexe"}}, false));
    bundle("Gone.app",
           PlistOf({{"CFBundleIdentifier", "example.gone"}, {"CFBundleExecutable", "Run"}}, false),
           false);
    bundle("Escape.app", PlistOf({{"CFBundleIdentifier", "example.esc"},
                                  {"CFBundleExecutable", "../../Xml.app/Contents/MacOS/Run"}},
                                 false));
    bundle("Broken.app", "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier</key>");
    bundle(
        "NotADict.app",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>");
    bundle(
        "IntId.app",
        "<?xml version=\"1.0\"?><plist "
        "version=\"1.0\"><dict><key>CFBundleIdentifier</key><integer>5</integer></dict></plist>");
    tree.MakeDir(QStringLiteral("Plain"));
    tree.Write(QStringLiteral("file.app"), "not a folder");

    struct Case {
        const char* item;
        const char* identifier;
        const char* executable;
    } cases[] = {
        {"Xml.app", "example.xml", "Xml.app/Contents/MacOS/Run"},
        {"Binary.kext", "com.example.bin", "Binary.kext/Contents/MacOS/Run"},
        {"NoId.bundle", "<nil>", "NoId.bundle/Contents/MacOS/Run"},
        {"NoExe.app", "example.noexe", "<nil>"},
        {"Gone.app", "example.gone", "<nil>"},   // named, but no such file
        {"Escape.app", "example.esc", "<nil>"},  // the name must stay inside MacOS
        {"Broken.app", "<nil>", "<nil>"},
        {"NotADict.app", "<nil>", "<nil>"},
        {"IntId.app", "<nil>", "<nil>"},
        {"Plain", "<nil>", "<nil>"},  // any folder is a bundle, as on the Mac
        {"file.app", "<no bundle>", ""},
        {"missing.app", "<no bundle>", ""},
    };
    for (const Case& c : cases) {
        const auto [id, exe] = Read(QLatin1String(c.item));
        EXPECT_EQ(id, QLatin1String(c.identifier)) << c.item;
        EXPECT_EQ(exe, QLatin1String(c.executable)) << c.item;
    }
}

TEST_F(CFBundleTest, NilInNilOutAndLinksTakenAsThemselves) {
    EXPECT_EQ(rb::NewCFURLMBSFile(nullptr), nullptr);
    EXPECT_EQ(rb::CreateBundleMBS(rb::CFURLMBSPtr()), nullptr);
    EXPECT_EQ(rb::CreateBundleMBS(rb::FolderItemPtr()), nullptr);

    tree.Write(QStringLiteral("F/Real.kext/Contents/Info.plist"),
               PlistOf({{"CFBundleIdentifier", "x"}}, false));
    ASSERT_TRUE(QFile::link(tree.Path(QStringLiteral("F/Real.kext")),
                            tree.Path(QStringLiteral("F/Link.kext"))));
    const rb::FolderItemPtr folder = At(QStringLiteral("F"));
    ASSERT_EQ(folder->Count(), 2);
    EXPECT_EQ(rb::CreateBundleMBS(folder->TrueItem(1)), nullptr);  // Link.kext, listed as itself
    EXPECT_NE(rb::CreateBundleMBS(folder->TrueItem(2)), nullptr);
    EXPECT_NE(rb::CreateBundleMBS(At(QStringLiteral("F/Link.kext"))), nullptr);  // made from a path
}

// Links are followed as the Mac follows them, but never off the volume: the table gives the
// link (made in the volume's folder "L") with its target, and where it leads (nullptr: nowhere).
TEST_F(CFBundleTest, LinksAreFollowedOnTheVolumeOnly) {
    const QString volume = tree.Path(QStringLiteral("Mac"));
    tree.Write(QStringLiteral("Mac/Code/bin"), "code");
    tree.Write(QStringLiteral("outside"), "code");
    const QByteArray name("Caf\xe9", 4);  // no UTF-8
    {
        const QByteArray path = rb::EncodePath(volume) + "/Code/" + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    struct Case {
        const char* link;
        QByteArray target;
        const char* resolved;  // below the volume
    } cases[] = {
        {"relative", "../Code/bin", "Code/bin"},
        {"absolute", "/Code/bin", "Code/bin"},  // the volume's root, not the machine's
        {"chain", "relative", "Code/bin"},
        {"folder", "../Code", "Code"},
        {"byFolder", "folder/bin", "Code/bin"},
        {"bytes", "/Code/" + name, nullptr},        // checked below by its bytes
        {"dotdot", "../../Mac/Code/bin", nullptr},  // above the root, even to come back
        {"away", "../../outside", nullptr},
        {"self", "self", nullptr},
        {"loopA", "loopB", nullptr},
        {"loopB", "loopA", nullptr},
        {"dangling", "nothing", nullptr},
        {"throughFile", "/Code/bin/x", nullptr},
        {"fileThenDotDot", "../Code/bin/../bin", nullptr},  // the kernel refuses it too
    };
    for (const Case& c : cases)
        ASSERT_TRUE(
            fixtures::MakeLink(volume + QStringLiteral("/L/") + QLatin1String(c.link), c.target));
    for (const Case& c : cases) {
        const auto resolved =
            rb::ResolveOnVolume(volume + QStringLiteral("/L/") + QLatin1String(c.link), volume);
        if (QByteArray(c.link) == "bytes") {
            ASSERT_TRUE(resolved);
            EXPECT_EQ(rb::EncodePath(*resolved), rb::EncodePath(volume) + "/Code/" + name);
        } else if (c.resolved == nullptr) {
            EXPECT_EQ(resolved, std::nullopt) << c.link;
        } else {
            EXPECT_EQ(resolved, volume + u'/' + QLatin1String(c.resolved)) << c.link;
        }
    }
    // Not on the volume at all.
    EXPECT_EQ(rb::ResolveOnVolume(tree.Path(QStringLiteral("outside")), volume), std::nullopt);
    // The whole file system as the volume: the link is followed wherever it leads.
    EXPECT_EQ(rb::ResolveOnVolume(volume + QStringLiteral("/L/away"), QStringLiteral("/")),
              tree.Path(QStringLiteral("outside")));

    // The executable of a bundle on the Mac is the file its link leads to, taken as itself.
    ScopedMacRoot mac(volume);
    tree.Write(QStringLiteral("Mac/A.app/Contents/Info.plist"),
               PlistOf({{"CFBundleExecutable", "A"}}, false));
    ASSERT_TRUE(
        fixtures::MakeLink(volume + QStringLiteral("/A.app/Contents/MacOS/A"), "/Code/bin"));
    const rb::FolderItemPtr file =
        rb::CreateBundleMBS(rb::FolderItem::Make(volume + QStringLiteral("/A.app")))
            ->ExecutableFile()
            ->file();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->NativePath(), volume + QStringLiteral("/Code/bin"));
    ASSERT_TRUE(fixtures::MakeLink(volume + QStringLiteral("/B.app/Contents/MacOS/B"),
                                   "../../../../outside"));
    tree.Write(QStringLiteral("Mac/B.app/Contents/Info.plist"),
               PlistOf({{"CFBundleExecutable", "B"}}, false));
    EXPECT_EQ(rb::CreateBundleMBS(rb::FolderItem::Make(volume + QStringLiteral("/B.app")))
                  ->ExecutableFile()
                  ->file(),
              nullptr);
}

}  // namespace
