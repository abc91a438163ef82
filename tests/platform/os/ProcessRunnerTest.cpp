#include <gtest/gtest.h>

#include <QFile>

#include "TestTree.h"
#include "mock/FakeProcessRunner.h"
#include "mock/FakeServices.h"
#include "platform/os/FileTool.h"
#include "platform/os/PosixProcessRunner.h"

namespace {

// A thin PowerPC executable: the 28-byte big-endian mach_header is all `file` needs.
QByteArray PpcExecutable() {
    const unsigned char header[28] = {0xfe, 0xed, 0xfa, 0xce, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 2};
    return QByteArray(reinterpret_cast<const char*>(header), sizeof header);
}

TEST(PosixProcessRunnerTest, ReadsAllOutputOfBothStreams) {
    rb::PosixProcessRunner runner;
    EXPECT_EQ(runner.Run(QStringLiteral("sh"),
                         {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2")}),
              QByteArray("out\nerr\n"));
    // More than any pipe buffer holds: the runner must keep reading until the end.
    const QByteArray big =
        runner.Run(QStringLiteral("head"),
                   {QStringLiteral("-c"), QStringLiteral("1000000"), QStringLiteral("/dev/zero")});
    EXPECT_EQ(big.size(), 1000000);
    // Standard input is empty, so a program reading it ends at once.
    EXPECT_EQ(runner.Run(QStringLiteral("cat"), {}), QByteArray());
}

TEST(PosixProcessRunnerTest, AMissingProgramGivesEmptyOutput) {
    rb::PosixProcessRunner runner;
    EXPECT_EQ(runner.Run(QStringLiteral("kelvaro-no-such-tool"), {QStringLiteral("x")}),
              QByteArray());
    EXPECT_EQ(runner.Run(QStringLiteral("/nonexistent/file"), {}), QByteArray());
}

TEST(FileToolTest, HostileNamesAreOneArgumentAndNeverShell) {
    TestTree tree;
    const char* names[] = {
        "plain",
        "with blank",
        "it's \"quoted\"",
        "$(touch pwned)",
        "`touch pwned`",
        "line\nbreak",
        "-rf",
        "--help",
        "Appcelerator",
        "i386 tools",
        "semi;touch pwned",
    };
    for (const char* name : names) {
        const QString relative = QStringLiteral("Apps/") + QString::fromUtf8(name);
        tree.Write(relative, PpcExecutable());
        // -b leaves the path out of the output, so a name cannot change a verdict.
        EXPECT_EQ(rb::FileToolOutput(rb::FolderItem(tree.Path(relative))).trimmed(),
                  QStringLiteral("Mach-O ppc executable"))
            << name;
    }
    EXPECT_FALSE(QFile::exists(tree.Path(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST(FileToolTest, PassesTheVectorToTheRunner) {
    FakeProcessRunner fake;
    fake.fallback = "Mach-O 64-bit x86_64 executable\n";
    ServicesLayer layer;
    layer.services.processRunner = &fake;
    EXPECT_EQ(rb::FileToolOutput(rb::FolderItem(QStringLiteral("/Apps/-x.app/Contents/MacOS/-x"))),
              QStringLiteral("Mach-O 64-bit x86_64 executable\n"));
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].program, QStringLiteral("file"));
    EXPECT_EQ(fake.calls[0].arguments,
              (QStringList{QStringLiteral("-b"), QStringLiteral("--"),
                           QStringLiteral("/Apps/-x.app/Contents/MacOS/-x")}));
}

TEST(FileToolTest, AMissingToolGivesAnEmptyDescription) {
    TestTree tree;
    tree.Write(QStringLiteral("exe"), PpcExecutable());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tree.Path(QStringLiteral("empty-bin"))));
    const QString output = rb::FileToolOutput(rb::FolderItem(tree.Path(QStringLiteral("exe"))));
    qputenv("PATH", path);
    EXPECT_EQ(output, QString());
}

}  // namespace
