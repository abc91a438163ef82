/*
 * Checks rb::System::Gestalt's sys1, sys2 and sys3 selectors and
 * SystemInformationMBS::OSVersionString against a SystemVersion.plist written into a TestTree,
 * whose root ScopedMacRoot hands to the code. Each test writes, replaces or leaves out that file,
 * then reads all three selectors through Parts, which also checks that a false answer left the
 * output untouched. The cases cover splitting the version in XML and binary plists, files without
 * a usable version, files that could block or take long to read, and unknown selectors.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <array>
#include <functional>
#include <utility>

#include "TestTree.h"
#include "platform/os/Gestalt.h"
#include "platform/os/SystemInformationMBS.h"

namespace {

const QString kSystemVersion = QStringLiteral("System/Library/CoreServices/SystemVersion.plist");

class GestaltTest : public ::testing::Test {
  protected:
    TestTree tree;
    // Declared after tree because members are built in declaration order, so the tree exists
    // before its Root is handed over.
    ScopedMacRoot root{tree.Root()};

    void WriteVersion(const char* version, bool binary) {
        tree.Write(kSystemVersion,
                   PlistOf({{"ProductName", "Mac OS X"}, {"ProductVersion", version}}, binary));
    }

    // The three selectors' answers; -1 where Gestalt said false (and must not have written).
    std::array<qint32, 3> Parts() {
        std::array<qint32, 3> parts{};
        const char* selectors[] = {"sys1", "sys2", "sys3"};
        for (int i = 0; i < 3; ++i) {
            // -1 is the sentinel: a failing selector must leave it, and a succeeding one is
            // expected to write something else, which the check below enforces.
            qint32 value = -1;
            const bool ok = rb::System::Gestalt(QLatin1String(selectors[i]), value);
            EXPECT_EQ(ok, value != -1) << selectors[i];
            parts[i] = value;
        }
        return parts;
    }
};

TEST_F(GestaltTest, SplitsProductVersionOfXmlAndBinaryPlists) {
    struct Case {
        const char* version;
        std::array<qint32, 3> parts;
    };
    // Each part is parsed on its own. A part that is not a plain number (" 6", "-6", "x") or does
    // not fit qint32 (99999999999) gives -1 for that selector only, and its neighbours still
    // answer; missing parts also give -1.
    const Case cases[] = {
        {"10.6.8", {10, 6, 8}},   {"10.10.5", {10, 10, 5}},        {"10.7", {10, 7, -1}},
        {"10", {10, -1, -1}},     {"10.6.x", {10, 6, -1}},         {"10. 6.8", {10, -1, 8}},
        {"10.-6.8", {10, -1, 8}}, {"99999999999.1.2", {-1, 1, 2}}, {"", {-1, -1, -1}},
    };
    for (bool binary : {false, true}) {
        for (const Case& c : cases) {
            WriteVersion(c.version, binary);
            EXPECT_EQ(Parts(), c.parts) << c.version << (binary ? " (binary)" : " (XML)");
        }
    }
}

TEST_F(GestaltTest, FailsWithoutUsableFile) {
    EXPECT_EQ(Parts(), (std::array<qint32, 3>{-1, -1, -1}));  // no file

    // A well-formed plist without ProductVersion.
    tree.Write(kSystemVersion, PlistOf({{"ProductName", "Mac OS X"}}, false));
    EXPECT_EQ(Parts(), (std::array<qint32, 3>{-1, -1, -1}));

    // Text that is no plist, though it names the key and a version.
    tree.Write(kSystemVersion, "ProductVersion = 10.6.8");
    EXPECT_EQ(Parts(), (std::array<qint32, 3>{-1, -1, -1}));
}

// A SystemVersion.plist made to hang, exhaust or slow the start: no version, at once.
TEST_F(GestaltTest, HostileSystemVersionGivesNoVersion) {
    const QString path = tree.Path(kSystemVersion);
    tree.MakeDir(QFileInfo(path).path());
    // QFile::remove takes away a file or link but not the folder of the last case; the loop
    // removes that with rmdir after its check, and rmdir simply fails on the other cases.
    const auto replace = [&](const std::function<void()>& make) {
        QFile::remove(path);
        make();
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }},
        {"a 14 MB ProductVersion",
         [&] {
             // About 14 MiB: (14 << 20) / 6 = 2446677 copies of the six bytes "10.6.8".
             tree.Write(kSystemVersion,
                        PlistOf({{"ProductVersion",
                                  QByteArray("10.6.8").repeated((14 << 20) / 6).constData()}},
                                false));
         }},
        {"a folder", [&] { QDir().mkdir(path); }},
    };
    for (const auto& [name, make] : cases) {
        replace(make);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(Parts(), (std::array<qint32, 3>{-1, -1, -1})) << name;
        EXPECT_LT(timer.elapsed(), 2000) << name;  // generous: for ever or seconds before
        QDir().rmdir(path);
    }
}

TEST_F(GestaltTest, UnknownSelectorFails) {
    WriteVersion("10.6.8", false);
    // Selectors are matched exactly: another case, a fourth part and the empty selector all fail,
    // and value keeps its 42.
    for (const char* selector : {"sysv", "SYS1", "sys4", ""}) {
        qint32 value = 42;
        EXPECT_FALSE(rb::System::Gestalt(QLatin1String(selector), value)) << selector;
        EXPECT_EQ(value, 42);
    }
}

TEST_F(GestaltTest, OSVersionStringPrefersProductVersion) {
    EXPECT_FALSE(rb::SystemInformationMBS::OSVersionString().isEmpty());  // the kernel's release
    WriteVersion("10.6.8", true);
    EXPECT_EQ(rb::SystemInformationMBS::OSVersionString(), QStringLiteral("10.6.8"));
}

}  // namespace
