#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "StuckVolume.h"
#include "TestTree.h"
#include "mock/FakeProcessRunner.h"
#include "mock/FakeServices.h"
#include "platform/base/VolumeReader.h"
#include "platform/os/FileTool.h"
#include "platform/os/PosixProcessRunner.h"
#include "support/ProcessLimit.h"
#include "support/StuckFileTool.h"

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

TEST(PosixProcessRunnerTest, StartedProgramsRunWhileTheCallerGoesOn) {
    rb::PosixProcessRunner runner;
    // The program outlives Start, and its output waits in the pipe until Wait, also when it
    // is more than the pipe holds.
    auto slow = runner.Start(QStringLiteral("sh"),
                             {QStringLiteral("-c"), QStringLiteral("sleep 0.2; echo late")});
    auto big = runner.Start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("300000"),
                                                     QStringLiteral("/dev/zero")});
    auto missing = runner.Start(QStringLiteral("kelvaro-no-such-tool"), {});
    EXPECT_EQ(missing->Wait(), QByteArray());
    EXPECT_EQ(big->Wait().size(), 300000);
    EXPECT_EQ(slow->Wait(), QByteArray("late\n"));
}

TEST(PosixProcessRunnerTest, AProgramDroppedUnreadIsStoppedAndReaped) {
    rb::PosixProcessRunner runner;
    QElapsedTimer clock;
    clock.start();
    // Dropped at once (perhaps before it is even spawned), and dropped once surely running:
    // programs start in order, so the second Wait returns only after the first was spawned.
    runner.Start(QStringLiteral("sleep"), {QStringLiteral("30")}).reset();
    auto running = runner.Start(QStringLiteral("sleep"), {QStringLiteral("30")});
    EXPECT_EQ(runner.Start(QStringLiteral("true"), {})->Wait(), QByteArray());
    running.reset();
    EXPECT_EQ(runner.Start(QStringLiteral("true"), {})->Wait(), QByteArray());
    EXPECT_LT(clock.elapsed(), 10000) << "dropping must not wait for the program";
    // No child is left behind, running or as a zombie.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(PosixProcessRunnerTest, WaitingUntilADeadlineLeavesTheProgramRunningUntilDropped) {
    rb::PosixProcessRunner runner;
    using Clock = std::chrono::steady_clock;
    auto hanging = runner.Start(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo early; exec sleep 30")});
    EXPECT_EQ(hanging->WaitUntil(Clock::now() + std::chrono::milliseconds(50)), std::nullopt);
    EXPECT_EQ(hanging->WaitUntil(Clock::now()), std::nullopt) << "asked again, still running";
    auto quick =
        runner.Start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo a")});
    EXPECT_EQ(quick->WaitUntil(Clock::now() + std::chrono::seconds(20)), QByteArray("a\n"));
    hanging.reset();
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "dropped: killed and reaped";
    EXPECT_EQ(errno, ECHILD);
}

// A runner whose every Start is noted, answering with the current `answer`.
class CountingRunner : public FakeProcessRunner {
  public:
    int starts = 0;
    std::unique_ptr<rb::RunningProcess> Start(const QString& program,
                                              const QStringList& arguments) override {
        ++starts;
        return ProcessRunner::Start(program, arguments);
    }
};

// Answers `file -b -- PATH...` with one line for each path: its name and the generation.
class LinePerPathRunner : public CountingRunner {
  public:
    int generation = 0;
    QByteArray warning;  // written ahead of the lines, as a tool's warning would be
    LinePerPathRunner() {
        answer = [this](const QString&, const QStringList& args) {
            QByteArray out = warning;
            for (const QString& path : args.mid(args.indexOf(QStringLiteral("--")) + 1))
                out += (path.section(QLatin1Char('/'), -1) + QString::number(generation) +
                        QLatin1Char('\n'))
                           .toUtf8();
            return out;
        };
    }
};

class FileToolRunsTest : public ::testing::Test {
  protected:
    FileToolRunsTest() { layer.services.processRunner = &runner; }
    rb::FolderItem Item(const QString& name) {
        if (!QFile::exists(tree.Path(name))) tree.Write(name, PpcExecutable());
        return rb::FolderItem(tree.Path(name));
    }
    TestTree tree;
    LinePerPathRunner runner;
    ServicesLayer layer;
    rb::FileToolRuns runs;
};

TEST_F(FileToolRunsTest, OneRunServesEachItemItsOwnLineOnceWhileTheFileIsUnchanged) {
    const rb::FolderItem a = Item(QStringLiteral("a")), b = Item(QStringLiteral("b")),
                         c = Item(QStringLiteral("c"));
    runs.Start({a, b, c});
    runs.Start({b});  // already pending
    EXPECT_EQ(runner.starts, 1);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].arguments,
              (QStringList{QStringLiteral("-b"), QStringLiteral("--"), a.NativePath(),
                           b.NativePath(), c.NativePath()}));

    runner.generation = 1;
    EXPECT_EQ(runs.Output(b), QStringLiteral("b0\n")) << "its own line of the earlier run";
    EXPECT_EQ(runs.Output(b), QStringLiteral("b1\n")) << "used once, then the tool runs anew";
    EXPECT_EQ(runs.Output(a), QStringLiteral("a0\n"));
    // c changes after its run started: that run's line is not used.
    tree.Write(QStringLiteral("c"), PpcExecutable() + "more");
    EXPECT_EQ(runs.Output(c), QStringLiteral("c1\n"));
}

TEST_F(FileToolRunsTest, LinesThatCannotBeMatchedToThePathsAreNotUsed) {
    const rb::FolderItem a = Item(QStringLiteral("a")), b = Item(QStringLiteral("b"));
    runner.warning = "file: a warning of the tool's\n";
    runs.Start({a, b});
    runner.warning.clear();
    runner.generation = 1;
    EXPECT_EQ(runs.Output(a), QStringLiteral("a1\n"));
    EXPECT_EQ(runs.Output(b), QStringLiteral("b1\n"));
    EXPECT_EQ(runner.calls.size(), 3u) << "each item run again alone";
}

TEST_F(FileToolRunsTest, BeyondTheLimitTheOldestRunGivesWay) {
    std::vector<rb::FolderItem> first;
    for (size_t i = 0; i <= rb::FileToolRuns::kMaxRuns; ++i) {
        const rb::FolderItem item = Item(QStringLiteral("n%1").arg(i));
        if (i == 0) first.push_back(item);
        runs.Start({item});
    }
    runner.generation = 1;
    EXPECT_EQ(runs.Output(first[0]), QStringLiteral("n01\n"));
    EXPECT_EQ(runs.Output(Item(QStringLiteral("n1"))), QStringLiteral("n10\n"));
}

// A run of the tool that never answers is given up at its limit; its other items are judged
// by runs of their own, the stuck one counts as described by nothing, no wait lasts as long as
// the limit, and nothing is left running.
TEST(FileToolTest, AStuckRunIsGivenUpAndItsOtherItemsAreRunAlone) {
    StuckFileTool tool;
    ASSERT_TRUE(tool.Ok());
    TestTree tree;
    ServicesLayer layer;
    layer.services.fileToolLimitMs = 300;
    std::vector<rb::FolderItem> items;
    for (const char* name : {"a", "Stuck", "b"}) {
        tree.Write(QString::fromLatin1(name), PpcExecutable());
        items.emplace_back(tree.Path(QString::fromLatin1(name)));
    }
    rb::FileToolRuns runs;
    runs.Start(items);
    constexpr auto kPatience = std::chrono::milliseconds(10);
    EXPECT_FALSE(runs.Ready(items[0], kPatience)) << "waited no longer than it was told";
    for (const rb::FolderItem& item : items) {
        QElapsedTimer clock;
        clock.start();
        while (!runs.Ready(item, kPatience)) ASSERT_LT(clock.elapsed(), 20000);
        const QString expected = item.Name() == QLatin1String("Stuck")
                                     ? QString()
                                     : QStringLiteral("Mach-O ppc executable\n");
        EXPECT_EQ(runs.Output(item), expected) << item.Name().toStdString();
    }
    EXPECT_EQ(tool.Stuck(), 2) << "the run of all three, then Stuck's own";
    EXPECT_TRUE(tool.AllGoneWithin(5000));

    // Alone, and without asking whether it is ready, the wait ends at the limit too.
    EXPECT_EQ(rb::FileToolOutput(items[1]), QString());
    runs.Start({items[1]});
    EXPECT_EQ(runs.Output(items[1]), QString());
    EXPECT_TRUE(tool.AllGoneWithin(5000));
}

// Given a reader, a wait for a run of the tool lets the caller go on all along (`waiting`), also
// when the description is asked for without a run ahead, and still ends at the limit.
TEST(FileToolTest, WithAReaderEveryWaitLetsTheCallerGoOn) {
    StuckFileTool tool;
    ASSERT_TRUE(tool.Ok());
    TestTree tree;
    ServicesLayer layer;
    layer.services.fileToolLimitMs = 200;
    tree.Write(QStringLiteral("Stuck"), PpcExecutable());
    tree.Write(QStringLiteral("Fine"), PpcExecutable());
    const rb::FolderItem stuck(tree.Path(QStringLiteral("Stuck")));
    const rb::FolderItem fine(tree.Path(QStringLiteral("Fine")));
    rb::VolumeReader reads;
    int waited = 0;
    rb::FileToolRuns runs(reads, [&] { ++waited; });

    EXPECT_EQ(runs.Output(stuck), QString());
    // 200 ms in turns of a few: many more than a handful.
    EXPECT_GE(waited, 10);
    EXPECT_EQ(runs.Output(fine), QStringLiteral("Mach-O ppc executable\n"));
    EXPECT_TRUE(tool.AllGoneWithin(5000));
}

// Judges `items` as a scan does: runs started a few items ahead, each item waited for in short
// turns, then its description taken. The descriptions, in order.
std::vector<QString> JudgeAsAScan(rb::FileToolRuns& runs,
                                  const std::vector<rb::FolderItem>& items) {
    std::vector<QString> descriptions;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i % 4 == 0)
            runs.Start({items.begin() + static_cast<long>(i),
                        items.begin() + static_cast<long>(std::min(i + 8, items.size()))});
        QElapsedTimer clock;
        clock.start();
        while (!runs.Ready(items[i], std::chrono::milliseconds(5))) {
            if (clock.elapsed() > 20000) {
                ADD_FAILURE() << "item " << i << " never became ready";
                return descriptions;
            }
        }
        descriptions.push_back(runs.Output(items[i]));
    }
    return descriptions;
}

// A volume on which every run of the tool gets stuck leaves no more than kMaxStuck of them: the
// rest of its items are described by nothing without a run, while items on another volume are
// still described.
TEST(FileToolTest, AVolumeThatNeverAnswersGetsNoMoreThanABoundOfRuns) {
    StuckFileTool tool;
    ASSERT_TRUE(tool.Ok());
    TestTree tree;
    ServicesLayer layer;
    layer.services.fileToolLimitMs = 150;
    std::vector<rb::FolderItem> stuck;
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("Stuck/App%1").arg(i);
        tree.Write(name, PpcExecutable());
        stuck.emplace_back(tree.Path(name));
    }
    rb::FileToolRuns runs;
    for (const QString& description : JudgeAsAScan(runs, stuck)) EXPECT_EQ(description, QString());
    EXPECT_LE(tool.Stuck(), rb::FileToolRuns::kMaxStuck);
    EXPECT_GE(tool.Stuck(), 1);

    // A file of that volume that would answer is not run at all any more.
    tree.Write(QStringLiteral("Fine"), PpcExecutable());
    const rb::FolderItem fine(tree.Path(QStringLiteral("Fine")));
    EXPECT_EQ(JudgeAsAScan(runs, {fine}), std::vector<QString>{QString()});
    EXPECT_LE(tool.Stuck(), rb::FileToolRuns::kMaxStuck);

    // Another volume (shared memory is a file system of its own) is judged as ever.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/kelvaro-XXXXXX"));
    struct stat here {
    }, there{};
    if (elsewhere.isValid() && ::stat(QFile::encodeName(tree.Root()).constData(), &here) == 0 &&
        ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) == 0 &&
        here.st_dev != there.st_dev) {
        QFile file(elsewhere.filePath(QStringLiteral("Other")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PpcExecutable());
        file.close();
        EXPECT_EQ(JudgeAsAScan(runs, {rb::FolderItem(file.fileName())}),
                  std::vector<QString>{QStringLiteral("Mach-O ppc executable\n")});
    }
    runs.Clear();
    EXPECT_TRUE(tool.AllGoneWithin(5000));
}

// The processes whose parent this process is, alive or not yet reaped.
int Children() {
    int children = 0;
    const QByteArray self = QByteArray::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (name) state ppid ...: the name may hold blanks, the fields after it do not.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self) ++children;
    }
    return children;
}

int Threads() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

// On a volume whose reads never return, the `file` runs held in the kernel, where not even
// SIGKILL reaches them, number at most kMaxStuck, and no thread waits for any of them; once the
// volume goes away and they end, every one is reaped.
TEST(FileToolTest, RunsHeldInTheKernelAreBoundedAndReapedWithoutAThreadEach) {
    StuckVolume volume;
    if (!volume.Ok()) GTEST_SKIP() << "no FUSE volume can be mounted here";
    rb::PosixProcessRunner runner;
    ServicesLayer layer;
    layer.services.processRunner = &runner;
    layer.services.fileToolLimitMs = 150;
    ASSERT_EQ(runner.Start(QStringLiteral("true"), {})->Wait(), QByteArray()) << "its thread";
    const int threads = Threads();
    std::vector<rb::FolderItem> items;
    for (int i = 0; i < 20; ++i)
        items.emplace_back(volume.Path() + QStringLiteral("/App%1").arg(i));
    {
        rb::FileToolRuns runs;
        for (const QString& description : JudgeAsAScan(runs, items))
            EXPECT_EQ(description, QString());
    }
    EXPECT_GE(volume.WaitingReads(), 1) << "the tool never read the volume";
    EXPECT_LE(Children(), rb::FileToolRuns::kMaxStuck);
    EXPECT_LE(Threads(), threads) << "a thread for a stuck program";

    volume.Release();
    QElapsedTimer clock;
    clock.start();
    siginfo_t info{};
    // Looked at without reaping: no child left at all, running or not yet reaped.
    while (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != -1 || errno != ECHILD) {
        ASSERT_LT(clock.elapsed(), 5000) << Children() << " children left";
        QThread::msleep(10);
    }
}

// The tasks (processes and threads) of `uid`, as the process limit counts them.
int TasksOf(uid_t uid) {
    int tasks = 0;
    const QByteArray wanted = QByteArray::number(uid);
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        pid.toInt(&number);
        if (!number) continue;  // "self" and "thread-self" are ours again
        const QDir taskDir(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString& task : taskDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile status(taskDir.filePath(task + QStringLiteral("/status")));
            if (!status.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("Uid:")) {
                    if (line.mid(4).simplified().split(' ').value(0) == wanted) ++tasks;
                    break;
                }
        }
    }
    return tasks;
}

// In a process of its own: with no thread or process to be had (the user's process limit
// reached), starting the tool throws nothing and its items are described by nothing; once
// the limit is lifted, the tool runs again.
[[noreturn]] void JudgeUnderProcessLimit() {
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(1);
    };
    rb::PosixProcessRunner runner;
    ServicesLayer layer;
    layer.services.processRunner = &runner;
    layer.services.fileToolLimitMs = 2000;
    rlimit limit{};
    if (const char* why = HoldWithNoThreadToBeHad(limit)) fail(why);
    const rlimit none{0, limit.rlim_max};
    const rb::FolderItem shell(QStringLiteral("/bin/sh"));
    try {
        if (runner.Start(QStringLiteral("true"), {})->Wait() != QByteArray())
            fail("a program ran without a thread");
        if (!rb::FileToolOutput(shell).isEmpty()) fail("the tool ran under the limit");
        rb::FileToolRuns runs;
        const std::vector<QString> described = JudgeAsAScan(runs, {shell, shell});
        if (described != std::vector<QString>(2)) fail("described under the limit");
        ::setrlimit(RLIMIT_NPROC, &limit);
        if (rb::FileToolOutput(shell).isEmpty())
            fail("the tool does not run once the limit is lifted");
        // The runner's thread is there now; the limit comes back, and a run started before it
        // is given up under it.
        auto running = runner.Start(QStringLiteral("sleep"), {QStringLiteral("30")});
        if (running->WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(50)))
            fail("sleep ended");
        ::setrlimit(RLIMIT_NPROC, &none);
        running.reset();
        if (!rb::FileToolOutput(shell).isEmpty()) fail("the tool ran under the limit");
    } catch (const std::exception& e) {
        fail(e.what());
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

TEST(FileToolTest, NoThreadOrProcessToBeHadDescribesByNothingAndThrowsNothing) {
    if (!ProcessLimitCanHold()) GTEST_SKIP() << "no process limit can hold here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(JudgeUnderProcessLimit(), ::testing::ExitedWithCode(0), "");
}

// In a process of its own, a few processes short of the process limit: on a volume whose
// reads never return, every stuck run holds a process for good, until none is to be had. The
// scan throws nothing on the way and ends with every item described by nothing.
[[noreturn]] void JudgeAStuckVolumeUnderProcessLimit() {
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(1);
    };
    // A mount of this process's own, gone with it however it ends.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        fail("no mounts of its own");
    StuckVolume volume;
    if (!volume.Ok()) fail("no volume");
    rb::PosixProcessRunner runner;
    ServicesLayer layer;
    layer.services.processRunner = &runner;
    layer.services.fileToolLimitMs = 100;
    if (runner.Start(QStringLiteral("true"), {})->Wait() != QByteArray()) fail("true spoke");
    if (!BecomeHeldByTheProcessLimit()) fail("cannot become another user");
    rlimit limit{};
    ::getrlimit(RLIMIT_NPROC, &limit);
    const rlimit few{static_cast<rlim_t>(TasksOf(::getuid()) + 3), limit.rlim_max};
    ::setrlimit(RLIMIT_NPROC, &few);
    std::vector<rb::FolderItem> items;
    for (int i = 0; i < 12; ++i)
        items.emplace_back(volume.Path() + QStringLiteral("/App%1").arg(i));
    try {
        rb::FileToolRuns runs;
        if (JudgeAsAScan(runs, items) != std::vector<QString>(items.size()))
            fail("described on a volume that never answers");
    } catch (const std::exception& e) {
        fail(e.what());
    }
    if (volume.WaitingReads() == 0) fail("the tool never read the volume");
    std::fflush(nullptr);
    std::_Exit(0);
}

TEST(FileToolTest, AStuckVolumeUnderTheProcessLimitEndsWithoutAnException) {
    if (!ProcessLimitCanHold()) GTEST_SKIP() << "no process limit can hold here";
    if (!StuckVolume().Ok()) GTEST_SKIP() << "no FUSE volume can be mounted here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(JudgeAStuckVolumeUnderProcessLimit(), ::testing::ExitedWithCode(0), "");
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

// One run of the real tool over many paths gives each path what a run of its own gives.
TEST(FileToolTest, OneRunForManyPathsGivesEachItsOwnDescription) {
    TestTree tree;
    const std::pair<const char*, QByteArray> files[] = {
        {"ppc", PpcExecutable()},
        {"line\nbreak", PpcExecutable()},
        {"-rf", QByteArray("plain text\n")},
        {"empty", QByteArray()},
        {"--help", PpcExecutable()},
    };
    std::vector<rb::FolderItem> items;
    for (const auto& [name, bytes] : files) {
        tree.Write(QString::fromUtf8(name), bytes);
        items.emplace_back(tree.Path(QString::fromUtf8(name)));
    }
    items.emplace_back(tree.Path(QStringLiteral("missing")));
    rb::FileToolRuns runs;
    runs.Start(items);
    for (const rb::FolderItem& item : items) {
        const QString alone = rb::FileToolOutput(item);
        EXPECT_FALSE(alone.isEmpty());
        EXPECT_EQ(runs.Output(item), alone) << item.NativePath().toStdString();
    }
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
