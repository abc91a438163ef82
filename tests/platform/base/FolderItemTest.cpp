/*
 * Exercises FolderItem against real files in a temporary tree that ScopedMacRoot makes the Mac
 * root for each test, so Mac paths, display names and special folders resolve inside it. Each test
 * builds entries through the tree, makes items either from a path with At or by walking a folder
 * with Count and TrueItem, and checks listing order, byte-exact names, links, AppleDouble
 * companions, Finder types, the path and URL forms and shell quoting. The helpers at the top build
 * expected name lists and the Finder information and AppleDouble bytes the type tests read.
 * TearDown empties the tree after every test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/base/AppleDouble.h"
#include "platform/base/FolderItem.h"
#include "platform/base/PathBytes.h"
#include "platform/base/RuntimeException.h"
#include "platform/os/TestTree.h"

namespace {

// Turns UTF-8 literals into a QStringList, so an expected listing can be written as L({"a", "b"}).
QStringList L(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) list << QString::fromUtf8(t);
    return list;
}

// Lists entry names by the usual walk, indices 1 through Count, with each TrueItem passed through
// rb::Deref before its Name is read; the loop condition calls Count again on each pass.
QStringList Names(const rb::FolderItem& folder) {
    QStringList names;
    for (int i = 1; i <= folder.Count(); ++i) names << rb::Deref(folder.TrueItem(i)).Name();
    return names;
}

// The 32 bytes of Finder information with `type` as the file type.
QByteArray FinderInfo(const char* type) {
    // Only the first four bytes, the file type, are set; the other 28 stay zero, so
    // FinderInfo("APPL") starts with A P P L.
    QByteArray info(32, '\0');
    // Copies exactly four bytes, NULs included, rather than stopping at the first NUL.
    info.replace(0, 4, QByteArray(type, 4));
    return info;
}

// An AppleDouble file whose only entry is the Finder information.
QByteArray AppleDouble(const char* type) {
    // The header is 26 bytes (magic 4, version 4, filler 16, entry count 2), then one 12-byte
    // descriptor and the 32 bytes of data: 70 bytes in all.
    QByteArray bytes;
    // Appends the most significant byte first, so 9 becomes 00 00 00 09.
    auto be32 = [&bytes](quint32 v) {
        for (int shift : {24, 16, 8, 0}) bytes.append(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(0x00051607);  // magic
    be32(0x00020000);  // version
    bytes.append(16, '\0');
    // The count is bytes 24 and 25, written as 00 01; the type test overwrites them with FF FF.
    bytes.append('\0').append('\1');  // one entry
    be32(9);                          // Finder information
    be32(26 + 12);                    // offset: right after the table
    // Length of the entry: the 32 bytes FinderInfo appends next.
    be32(32);
    bytes.append(FinderInfo(type));
    return bytes;
}

class FolderItemTest : public ::testing::Test {
  protected:
    // Runs after each test body and before the members are destroyed, so the tree is emptied while
    // root still points at it.
    void TearDown() override { fixtures::RemoveContents(tree.Root()); }

    TestTree tree;
    // Declared after tree, so the tree exists before ScopedMacRoot takes its root, and root is
    // destroyed before the tree.
    ScopedMacRoot root{tree.Root()};

    // An item made this way follows links in its path, unlike one reached by a walk.
    rb::FolderItemPtr At(const QString& relative) {
        return rb::FolderItem::Make(tree.Path(relative));
    }
    // A fatal ASSERT in this void helper ends only the helper on failure; the calling test goes
    // on.
    void Link(const QString& target, const QString& relative) {
        ASSERT_TRUE(QFile::link(target, tree.Path(relative))) << qPrintable(relative);
    }
};

// Expected order sorts names ignoring case, with the leading dot putting ".hidden" first and
// "Beta.txt" after "b.app" because '.' sorts before 'e'; hidden entries are listed too.
TEST_F(FolderItemTest, EntriesAreNumberedFromOneByNameIgnoringCase) {
    for (const char* name : {"b.app", "A.app", "c", ".hidden", "Zeta", "alpha"})
        tree.MakeDir(QStringLiteral("F/") + QLatin1String(name));
    tree.Write(QStringLiteral("F/Beta.txt"), "x");
    const rb::FolderItemPtr folder = At(QStringLiteral("F"));
    EXPECT_EQ(Names(*folder), L({".hidden", "A.app", "alpha", "b.app", "Beta.txt", "c", "Zeta"}));
    // Indices count from 1, so 0 and Count()+1 fall outside and give null.
    EXPECT_EQ(folder->TrueItem(0), nullptr);
    EXPECT_EQ(folder->TrueItem(folder->Count() + 1), nullptr);
    // Files and missing items have no entries.
    EXPECT_EQ(At(QStringLiteral("F/Beta.txt"))->Count(), 0);
    // A missing path still gives an item rather than null; it simply has no entries.
    EXPECT_EQ(At(QStringLiteral("missing"))->Count(), 0);
    EXPECT_EQ(At(QStringLiteral("missing"))->TrueItem(1), nullptr);
}

// The listing is not fixed when the item is made: each walk that starts with Count sees files
// added or removed since.
TEST_F(FolderItemTest, ListingFollowsChangesOfTheFolder) {
    tree.Write(QStringLiteral("F/one"), "1");
    const rb::FolderItemPtr folder = At(QStringLiteral("F"));
    EXPECT_EQ(folder->Count(), 1);
    tree.Write(QStringLiteral("F/two"), "2");
    // Names() counts first, as every walk does.
    EXPECT_EQ(Names(*folder), L({"one", "two"}));
    ASSERT_TRUE(QFile::remove(tree.Path(QStringLiteral("F/one"))));
    EXPECT_EQ(Names(*folder), L({"two"}));
}

// Count takes the snapshot the following TrueItem calls index, so "a", made after it, neither
// becomes index 1 nor pushes "c" to index 3; the next Names call counts again and sees all three.
TEST_F(FolderItemTest, AWalkNumbersEntriesAsCountFoundThem) {
    tree.Write(QStringLiteral("F/b"), "");
    tree.Write(QStringLiteral("F/c"), "");
    const rb::FolderItemPtr folder = At(QStringLiteral("F"));
    ASSERT_EQ(folder->Count(), 2);
    // Entries added under the walk neither shift nor repeat what it goes through.
    tree.Write(QStringLiteral("F/a"), "");
    EXPECT_EQ(folder->TrueItem(1)->Name(), QStringLiteral("b"));
    EXPECT_EQ(folder->TrueItem(2)->Name(), QStringLiteral("c"));
    EXPECT_EQ(folder->TrueItem(3), nullptr);
    EXPECT_EQ(Names(*folder), L({"a", "b", "c"}));
}

// Names built with FromBytes hold bytes that are not valid UTF-8; they must survive listing,
// native path, URL and deletion byte for byte.
TEST_F(FolderItemTest, NamesThatAreNoUtf8KeepTheirBytes) {
    using fixtures::FromBytes;
    const QString folderPath = tree.Path(QStringLiteral("F"));
    const auto at = [&](const char* bytes) {
        return folderPath + QLatin1Char('/') + FromBytes(bytes);
    };
    ASSERT_TRUE(fixtures::MakeClassicApplication(at("Caf\xe9")));
    ASSERT_TRUE(fixtures::WriteFile(at("Caf\xff"), "other"));
    ASSERT_TRUE(fixtures::WriteFile(at("Spiele\xff/Deep PPC.app/Contents/x"), ""));

    const rb::FolderItemPtr folder = At(QStringLiteral("F"));
    ASSERT_EQ(folder->Count(), 3);  // the companion "._Caf\xe9" stands beside its item
    // The test takes the entries in this order: the "Caf" name ending in byte E9, the one ending
    // in byte FF, then the "Spiele" folder.
    const rb::FolderItemPtr cafE9 = folder->TrueItem(1), cafFF = folder->TrueItem(2),
                            games = folder->TrueItem(3);
    EXPECT_EQ(rb::EncodePath(cafE9->NativePath()), rb::EncodePath(folderPath) + "/Caf\xe9");
    EXPECT_TRUE(cafE9->Exists());
    EXPECT_EQ(cafE9->Length(), 16u);
    EXPECT_EQ(cafE9->MacType(), QStringLiteral("APPL"));
    EXPECT_EQ(cafFF->Length(), 5u);
    EXPECT_TRUE(games->Directory());
    EXPECT_EQ(games->Count(), 1);
    // Going down a walked entry and back up gives the same native path, the odd byte included.
    EXPECT_EQ(games->TrueItem(1)->Parent()->NativePath(), games->NativePath());
    EXPECT_EQ(
        games->Child(QStringLiteral("Deep PPC.app"))->Child(QStringLiteral("Contents"))->Count(),
        1);
    // Two names that differ only in such a byte are two keys; the URL carries the byte.
    EXPECT_NE(cafE9->URLPath(), cafFF->URLPath());
    // The byte is percent-encoded as %E9 rather than decoded, which keeps the two URL keys apart.
    EXPECT_TRUE(cafE9->URLPath().endsWith(QStringLiteral("/F/Caf%E9")))
        << qPrintable(cafE9->URLPath());
    EXPECT_EQ(rb::EncodePath(games->UnixpathMBS()), "/F/Spiele\xff");
    // Only what is shown is decoded.
    EXPECT_EQ(cafE9->DisplayName(), QStringLiteral("Caf\uFFFD"));
    EXPECT_TRUE(
        games->DisplayPathMBS(QStringLiteral("/")).endsWith(QStringLiteral("/F/Spiele\uFFFD")));
    // Deleting the item ending in byte FF removes only that file; its neighbour differing in that
    // one byte remains.
    ASSERT_TRUE(cafFF->Delete());
    EXPECT_FALSE(cafFF->Exists());
    EXPECT_TRUE(cafE9->Exists());
}

// Child prefers the exact name and only otherwise matches ignoring case; among several such
// matches the first in listing order wins, a file matches as well as a folder, and with no match
// the item returned carries the asked name and does not exist.
TEST_F(FolderItemTest, ChildIgnoresCaseWhenNoExactNameExists) {
    tree.MakeDir(QStringLiteral("Exact/Plugins"));
    tree.MakeDir(QStringLiteral("Exact/PlugIns"));
    tree.MakeDir(QStringLiteral("Other/PlugIns"));
    tree.MakeDir(QStringLiteral("Two/PLUGINS"));
    tree.MakeDir(QStringLiteral("Two/plugins"));
    tree.Write(QStringLiteral("File/plugins"), "");
    tree.MakeDir(QStringLiteral("None/Plug-ins"));
    struct Case {
        const char* folder;
        const char* child;  // the name of the item given
        bool exists;
    } cases[] = {{"Exact", "Plugins", true},
                 {"Other", "PlugIns", true},
                 {"Two", "PLUGINS", true},  // the first in listing order
                 {"File", "plugins", true},
                 {"None", "Plugins", false}};
    for (const Case& c : cases) {
        const rb::FolderItemPtr child =
            At(QLatin1String(c.folder))->Child(QStringLiteral("Plugins"));
        ASSERT_NE(child, nullptr) << c.folder;
        EXPECT_EQ(child->Name(), QLatin1String(c.child)) << c.folder;
        EXPECT_EQ(child->Exists(), c.exists) << c.folder;
    }
    EXPECT_FALSE(At(QStringLiteral("File"))->Child(QStringLiteral("Plugins"))->Directory());
}

// A "._" file is a companion, left out of the listing, only when an item with the rest of its name
// stands beside it; "._orphan" has none, so it is listed, before "Old App" because of its dot.
TEST_F(FolderItemTest, AppleDoubleCompanionsAreNotEntries) {
    tree.Write(QStringLiteral("F/Old App"), "code");
    tree.Write(QStringLiteral("F/._Old App"), AppleDouble("APPL"));
    tree.Write(QStringLiteral("F/._orphan"), AppleDouble("TEXT"));  // nothing beside it: an entry
    EXPECT_EQ(Names(*At(QStringLiteral("F"))), L({"._orphan", "Old App"}));
}

// Entries found by a walk take links as plain items: a link to a folder, a loop back to F and a
// dangling link all exist, are no folders and have no entries, so a walk that descends into
// folders stops at Loop instead of cycling.
TEST_F(FolderItemTest, LinksAreFilesThatNoWalkFollows) {
    tree.MakeDir(QStringLiteral("F/Real/Inner"));
    Link(tree.Path(QStringLiteral("F/Real")), QStringLiteral("F/ToReal"));
    Link(tree.Path(QStringLiteral("F")), QStringLiteral("F/Real/Loop"));
    Link(tree.Path(QStringLiteral("nowhere")), QStringLiteral("F/Dangling"));
    const rb::FolderItemPtr folder = At(QStringLiteral("F"));
    ASSERT_EQ(Names(*folder), L({"Dangling", "Real", "ToReal"}));

    const rb::FolderItemPtr dangling = folder->TrueItem(1);
    // Exists holds for the link itself although its target is missing.
    EXPECT_TRUE(dangling->Exists());
    EXPECT_FALSE(dangling->Directory());
    const rb::FolderItemPtr toReal = folder->TrueItem(3);
    EXPECT_TRUE(toReal->Exists());
    EXPECT_FALSE(toReal->Directory());
    EXPECT_EQ(toReal->Count(), 0);
    EXPECT_EQ(toReal->Child(QStringLiteral("Inner")), nullptr);

    // Items reached from a listed one keep taking links as themselves.
    const rb::FolderItemPtr real = folder->TrueItem(2);
    ASSERT_TRUE(real->Directory());
    const rb::FolderItemPtr loop = real->Child(QStringLiteral("Loop"));
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->Exists());
    EXPECT_FALSE(loop->Directory());
    EXPECT_EQ(loop->Count(), 0);

    // An item made from a path follows the link; a walk through it sees a folder above
    // its entries.
    const rb::FolderItemPtr throughLink = At(QStringLiteral("F/ToReal"));
    EXPECT_TRUE(throughLink->Directory());
    ASSERT_EQ(throughLink->Count(), 2);
    EXPECT_TRUE(throughLink->TrueItem(1)->Parent()->Directory());
}

// MacType reads the type from an extended attribute or from the Finder information entry of a "._"
// companion; a zero type, a companion cut short, no companion, a folder, a missing file or a
// companion that is no regular file each give an empty type.
TEST_F(FolderItemTest, MacTypeComesFromFinderInformation) {
    tree.Write(QStringLiteral("F/xattr"), "");
    tree.Write(QStringLiteral("F/double"), "");
    tree.Write(QStringLiteral("F/._double"), AppleDouble("APPL"));
    tree.Write(QStringLiteral("F/zero"), "");
    tree.Write(QStringLiteral("F/._zero"), AppleDouble("\0\0\0\0"));
    tree.Write(QStringLiteral("F/broken"), "");
    // Keeps 30 of the 70 bytes: the header and only four bytes of the descriptor.
    tree.Write(QStringLiteral("F/._broken"), AppleDouble("APPL").left(30));  // table cut short
    tree.Write(QStringLiteral("F/plain"), "");
    tree.MakeDir(QStringLiteral("F/folder"));
    tree.Write(QStringLiteral("F/._folder"), AppleDouble("APPL"));
    // A companion announcing 65,535 entries, of which the file holds one.
    QByteArray huge = AppleDouble("APPL");
    // Bytes 24 and 25 are the entry count AppleDouble writes as 00 01; the expected APPL shows the
    // one descriptor present is still used.
    huge[24] = '\xff';
    huge[25] = '\xff';
    tree.Write(QStringLiteral("F/huge"), "");
    tree.Write(QStringLiteral("F/._huge"), huge);
    tree.Write(QStringLiteral("F/pipe"), "");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.Path(QStringLiteral("F/._pipe"))).constData(), 0600),
              0);
    const QByteArray info = FinderInfo("APPL");
    // setxattr fails where the file system lacks user extended attributes; the result is kept so
    // the companion cases below still run and only the attribute checks are skipped.
    const bool xattrs =
        ::setxattr(QFile::encodeName(tree.Path(QStringLiteral("F/xattr"))).constData(),
                   "user.com.apple.FinderInfo", info.constData(), info.size(), 0) == 0;

    struct Case {
        const char* name;
        const char* type;
    } cases[] = {{"double", "APPL"}, {"zero", ""},   {"broken", ""},
                 {"plain", ""},      {"folder", ""}, {"missing", ""},
                 {"huge", "APPL"},   {"pipe", ""}};  // its "._pipe" is a FIFO:
                                                     // never opened, so no hang
    for (const Case& c : cases)
        EXPECT_EQ(At(QStringLiteral("F/") + QLatin1String(c.name))->MacType(),
                  QLatin1String(c.type))
            << c.name;
    if (!xattrs) GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_EQ(At(QStringLiteral("F/xattr"))->MacType(), QStringLiteral("APPL"));
    // The same through an entry of the listing.
    const rb::FolderItemPtr folder = At(QStringLiteral("F"));
    // Names gives 0-based positions while TrueItem counts from 1, hence the +1.
    const int index = static_cast<int>(Names(*folder).indexOf(QStringLiteral("xattr"))) + 1;
    EXPECT_EQ(folder->TrueItem(index)->MacType(), QStringLiteral("APPL"));
}

// Under the root, UnixpathMBS is the path below the tree with a leading slash; DisplayName and
// DisplayPathMBS drop ".app" in any case from folders but not from a file, show a colon in a
// native name as a slash, and the display path begins with the root folder's name.
TEST_F(FolderItemTest, PathsAndNamesAsTheMacShowsThem) {
    tree.MakeDir(QStringLiteral("Applications/Games/Chess.app"));
    tree.MakeDir(QStringLiteral("Applications/Odd.APP"));
    tree.Write(QStringLiteral("Applications/Notes.app"), "a file, not a bundle");
    tree.Write(QStringLiteral("Applications/a:b"), "");
    tree.Write(QStringLiteral("Applications/It's here"), "");

    struct Case {
        const char* relative;
        const char* displayName;
        const char* unixPath;
        const char* displayPath;  // after the root folder's name
    } cases[] = {
        {"Applications/Games/Chess.app", "Chess", "/Applications/Games/Chess.app",
         "/Applications/Games/Chess"},
        {"Applications/Odd.APP", "Odd", "/Applications/Odd.APP", "/Applications/Odd"},
        {"Applications/Notes.app", "Notes.app", "/Applications/Notes.app",
         "/Applications/Notes.app"},
        {"Applications/a:b", "a/b", "/Applications/a:b", "/Applications/a/b"},
        {"Applications", "Applications", "/Applications", "/Applications"},
    };
    const QString rootName = QDir(tree.Root()).dirName();
    for (const Case& c : cases) {
        const rb::FolderItemPtr item = At(QLatin1String(c.relative));
        EXPECT_EQ(item->DisplayName(), QLatin1String(c.displayName)) << c.relative;
        EXPECT_EQ(item->UnixpathMBS(), QLatin1String(c.unixPath)) << c.relative;
        EXPECT_EQ(item->DisplayPathMBS(QStringLiteral("/")),
                  rootName + QLatin1String(c.displayPath))
            << c.relative;
    }
    // The empty relative path is the tree itself, shown as "/".
    EXPECT_EQ(At(QString())->UnixpathMBS(), QStringLiteral("/"));
    // With ":" as separator every part, the root name included, is joined by colons.
    EXPECT_EQ(At(QStringLiteral("Applications/Games"))->DisplayPathMBS(QStringLiteral(":")),
              rootName + QStringLiteral(":Applications:Games"));

    // Outside the root: the native path.
    EXPECT_EQ(rb::FolderItem(QStringLiteral("/usr/bin")).UnixpathMBS(), QStringLiteral("/usr/bin"));
    EXPECT_EQ(rb::FolderItem(QStringLiteral("/usr/bin")).DisplayPathMBS(QStringLiteral("/")),
              QStringLiteral("/usr/bin"));
}

// URLPath is a file URL with the blank percent-encoded as %20 and, for this folder, a trailing
// slash; a walk reaches the same string, so it can key one item in a Dictionary.
TEST_F(FolderItemTest, UrlPathIsTheKeyOfOneItem) {
    tree.MakeDir(QStringLiteral("Applications/My App.app"));
    const rb::FolderItemPtr app = At(QStringLiteral("Applications/My App.app"));
    const QString url = app->URLPath();
    EXPECT_TRUE(url.startsWith(QStringLiteral("file:///"))) << qPrintable(url);
    EXPECT_TRUE(url.endsWith(QStringLiteral("/My%20App.app/"))) << qPrintable(url);
    // The same item reached by a walk gives the same key.
    const rb::FolderItemPtr listed = At(QStringLiteral("Applications"))->TrueItem(1);
    EXPECT_EQ(listed->URLPath(), url);
}

// Each name is quoted by ShellPath and put after printf %s in a /bin/sh command line; the output
// must be the path itself, for names holding a blank, a quote, command substitutions, a newline
// and a leading dash.
TEST_F(FolderItemTest, ShellPathQuotesEveryCharacter) {
    const char* names[] = {"plain",         "with blank",  "it's", "$(touch pwned)",
                           "`touch pwned`", "line\nbreak", "-rf"};
    for (const char* name : names) {
        const QString path = tree.Path(QLatin1String(name));
        tree.Write(QLatin1String(name), "");
        // The shell hands the quoted path back unchanged and runs nothing in it.
        QProcess sh;
        sh.setWorkingDirectory(tree.Root());
        sh.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("printf %s ") + rb::FolderItem(path).ShellPath()});
        ASSERT_TRUE(sh.waitForFinished());
        EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), path) << name;
    }
    // Had either substitution run, a file named pwned would be in the working directory, the tree
    // root.
    EXPECT_FALSE(QFile::exists(tree.Path(QStringLiteral("pwned"))));
}

// Mac paths resolve inside the tree whether or not the item exists: "." and empty parts are
// dropped and ".." cannot climb above the root, so "/../../etc" lands at the tree's etc.
TEST_F(FolderItemTest, MacPathsResolveUnderTheRoot) {
    tree.MakeDir(QStringLiteral("Applications"));
    struct Case {
        const char* macPath;
        const char* relative;
    } cases[] = {
        {"/Applications", "Applications"},
        {"/System/Library/Extensions off", "System/Library/Extensions off"},
        {"/../../etc", "etc"},
        {"/Library/./Extensions/", "Library/Extensions"},
        {"/", ""},
    };
    for (const Case& c : cases) {
        const rb::FolderItemPtr item = rb::GetFolderItem(QLatin1String(c.macPath), 1);
        ASSERT_NE(item, nullptr) << c.macPath;
        EXPECT_EQ(item->NativePath(), QDir::cleanPath(tree.Path(QLatin1String(c.relative))))
            << c.macPath;
    }
    // A path without a leading slash, or 3 as the second argument, gives null.
    EXPECT_EQ(rb::GetFolderItem(QStringLiteral("Applications"), 1), nullptr);
    EXPECT_EQ(rb::GetFolderItem(QStringLiteral("/Applications"), 3), nullptr);

    // Applications gives the tree's Applications folder only while it exists; once it is removed
    // the call gives null.
    ASSERT_NE(rb::SpecialFolder::Applications(), nullptr);
    EXPECT_EQ(rb::SpecialFolder::Applications()->NativePath(),
              tree.Path(QStringLiteral("Applications")));
    ASSERT_TRUE(QDir(tree.Path(QStringLiteral("Applications"))).removeRecursively());
    EXPECT_EQ(rb::SpecialFolder::Applications(), nullptr);
}

TEST_F(FolderItemTest, TenThousandEntriesAreListedOnce) {
    constexpr int kEntries = 10000;
    for (int i = 0; i < kEntries; ++i)
        tree.Write(QStringLiteral("Big/f%1").arg(i, 5, 10, QLatin1Char('0')), "");
    const rb::FolderItemPtr folder = At(QStringLiteral("Big"));
    ASSERT_EQ(folder->Count(), kEntries);
    // Walking all entries must not list the folder again per entry (that would take minutes).
    for (int i = 1; i <= kEntries; ++i) ASSERT_NE(folder->TrueItem(i), nullptr);
    EXPECT_EQ(folder->TrueItem(kEntries)->Name(), QStringLiteral("f09999"));
}

}  // namespace
