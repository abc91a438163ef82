// The OpenCL helper's answer as the program reads it: anything but a clean number is no device.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDevice>
#include <chrono>

#include "TestTree.h"
#include "platform/os/LinuxSystemInfo.h"
#include "platform/os/OpenCLDeviceQuery.h"

namespace {

using namespace std::chrono_literals;

// A helper script with this body; "$1" is the type mask.
QString Helper(const TestTree& tree, const char* name, const QByteArray& body) {
    const QString path = tree.Path(QString::fromLatin1(name));
    tree.Write(QString::fromLatin1(name), "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

TEST(OpenCLDeviceQueryTest, OnlyACleanNumberFromACleanExitCounts) {
    const struct {
        const char* name;
        QByteArray body;
        int expected;
    } cases[] = {
        {"answers", "echo 3", 3},
        {"answers none", "echo 0", 0},
        {"gets the mask", "echo \"$1\"", 4},
        {"fails after answering", "echo 3; exit 1", 0},
        {"crashes after answering", "echo 3; kill -SEGV $$", 0},
        {"prints no number", "echo three", 0},
        {"prints a sign", "echo -3", 0},
        {"prints two lines", "echo 3; echo 4", 0},
        {"prints no newline", "printf 3", 0},
        {"prints a huge number", "echo 99999999999999999999", 0},
    };
    TestTree tree;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray name = "h" + QByteArray::number(n++);
        const QString helper = Helper(tree, name.constData(), c.body);
        rb::OpenCLDeviceQuery query(helper, 4);
        EXPECT_EQ(query.Count(), c.expected);
        EXPECT_EQ(query.Count(), c.expected) << "asked twice";
    }
}

TEST(OpenCLDeviceQueryTest, MissingOrHangingHelperIsNoDeviceWithinTheBound) {
    TestTree tree;
    rb::OpenCLDeviceQuery missing(tree.Path(QStringLiteral("nothing here")), 4);
    EXPECT_EQ(missing.Count(), 0);

    // exec: no grandchild may outlive the test holding its output open.
    for (const QByteArray& body : {QByteArray("exec sleep 30"), QByteArray("echo 3; exec sleep 30"),
                                   QByteArray("exec >&-; exec sleep 30")}) {
        SCOPED_TRACE(body.toStdString());
        const auto start = std::chrono::steady_clock::now();
        rb::OpenCLDeviceQuery hanging(Helper(tree, "hangs", body), 4, 300ms);
        EXPECT_EQ(hanging.Count(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }

    // Destroyed unasked, it does not wait for the helper.
    const auto start = std::chrono::steady_clock::now();
    { rb::OpenCLDeviceQuery unasked(Helper(tree, "hangs", "exec sleep 30"), 4); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(OpenCLDeviceQueryTest, SystemInfoTakesTheStartedAnswerOnceThenAsksAgain) {
    TestTree tree;
    // Counts its runs in a file beside it and answers with the run's number.
    const QString runs = tree.Path(QStringLiteral("runs"));
    const QString helper = Helper(
        tree, "counts",
        "n=$(( $(cat '" + QFile::encodeName(runs) + "' 2>/dev/null || echo 0) + 1 )); echo $n > '" +
            QFile::encodeName(runs) + "'; [ \"$1\" = 4 ] && echo $n || echo 0");
    rb::LinuxSystemInfo info(tree.Root(), helper);
    info.StartOpenCLDeviceCount(4);
    info.StartOpenCLDeviceCount(4);  // one helper at a time
    EXPECT_EQ(info.OpenCLDeviceCount(4), 1);
    EXPECT_EQ(info.OpenCLDeviceCount(4), 2) << "an answer is taken once";
    EXPECT_EQ(info.OpenCLDeviceCount(8), 0);
    info.StartOpenCLDeviceCount(4);
    EXPECT_EQ(info.OpenCLDeviceCount(4), 4);
}

}  // namespace
