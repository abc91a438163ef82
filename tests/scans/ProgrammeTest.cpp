// The application scan window on generated Mac volumes: the walk, the queue's order with
// query results, one judgement per item, the end of the scan, closing, and names that a
// command line would misread.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/base/PathBytes.h"
#include "scans/Programme.h"
#include "scans/ScanRoot.h"
#include "shell/InfoWindow.h"
#include "support/StuckFileTool.h"

namespace {

using fixtures::Arch;

QString NameOf(const Programme::QueueItem& element) {
    if (const auto* item = std::get_if<rb::FolderItemPtr>(&element))
        return *item ? (*item)->Name() : QStringLiteral("nil");
    const auto& found = std::get<rb::SpotlightItemPtr>(element);
    return QStringLiteral("query:") + (found && found->File() ? found->File()->Name() : QString());
}

QStringList Queued(Programme* w) {
    QStringList names;
    for (const auto& element : w->itemsToCheck) names << NameOf(element);
    return names;
}

// "name | folder" of every row.
QStringList Rows(Programme* w) {
    QStringList rows;
    rb::Listbox* list = w->List();
    for (int i = 0; i < list->ListCount(); ++i)
        rows << list->Cell(i, 1) + QStringLiteral(" | ") + list->Cell(i, 2);
    return rows;
}

class ApplicationScan : public ScanWindowTest {
  protected:
    // Opens the window with the walk done, then holds the timer and the query so that the
    // test hands out ticks and query results itself.
    Programme* OpenHeld() {
        Programme* w = Programme::Instance();
        w->Timer1()->SetMode(rb::Timer::ModeOff);
        w->SpotlightQuery1()->Stop();
        return w;
    }

    // Runs ticks by hand until one ends the scan.
    static void TickToEnd(Programme* w) {
        for (int guard = 0; guard < 10000 && w->bar()->Visible(); ++guard)
            w->Timer1_Action(*w->Timer1());
    }

    static bool WaitForEnd(Programme* w) {
        return QTest::qWaitFor([w] { return !w->bar()->Visible(); }, 20000);
    }

    static rb::SpotlightItemPtr Found(const QString& path) {
        return std::make_shared<rb::SpotlightItem>(path);
    }

    // The walk's tree: what it queues, what it never reaches.
    void MakeApplications() {
        ASSERT_TRUE(root.App(QStringLiteral("Applications/Alpha.app"), {Arch::Ppc}));
        ASSERT_TRUE(root.App(QStringLiteral("Applications/beta.APP"), {Arch::X86_64}));
        fixtures::BundleContents broken;
        broken.rawInfoPlist = QByteArray("<?xml version=\"1.0\"?><plist><dict><key>CFBundleExec");
        ASSERT_TRUE(
            fixtures::MakeBundle(root.Path(QStringLiteral("Applications/Broken.app")), broken));
        ASSERT_TRUE(
            fixtures::MakeClassicApplication(root.Path(QStringLiteral("Applications/Classic"))));
        ASSERT_TRUE(root.App(QStringLiteral("Applications/Mixed.app"), {Arch::Ppc, Arch::X86_64}));
        ASSERT_TRUE(root.Write(QStringLiteral("Applications/notes.txt"), "x"));
        ASSERT_TRUE(root.App(QStringLiteral("Applications/Outer.app"), {Arch::X86_64}));
        ASSERT_TRUE(root.App(
            QStringLiteral("Applications/Outer.app/Contents/Applications/Inner.app"), {Arch::Ppc}));
        ASSERT_TRUE(
            root.App(QStringLiteral("Applications/Universal.app"), {Arch::Ppc, Arch::I386}));
        ASSERT_TRUE(root.App(QStringLiteral("Applications/Utilities/G5.app"), {Arch::Ppc64}));
        ASSERT_TRUE(
            root.App(QStringLiteral("Applications/Utilities/Deep/Deeper/Depth3.app"), {Arch::Ppc}));
        ASSERT_TRUE(root.App(
            QStringLiteral("Applications/Utilities/Deep/Deeper/Deepest/Depth4.app"), {Arch::Ppc}));
    }
};

// Depth 3 and not 4, ".app" in any case, bundles never entered, the classic application
// listed without a look at its code, the last queued judged first.
TEST_F(ApplicationScan, WalkQueuesCandidatesAndTheLastQueuedIsJudgedFirst) {
    MakeApplications();
    Programme* w = OpenHeld();
    EXPECT_EQ(
        Queued(w).join(u','),
        QStringLiteral("Alpha.app,beta.APP,Broken.app,Classic,Mixed.app,Outer.app,Universal.app,"
                       "Depth3.app,G5.app"));
    EXPECT_EQ(w->barMaximum, 9);
    EXPECT_EQ(w->bar()->Maximum(), 9);
    EXPECT_EQ(w->bar()->Value(), 0);
    // The tool already runs for the items the first ticks take, so that they need not wait.
    ASSERT_EQ(runner.Count(), 1);
    const QStringList ahead = runner.Examined();
    ASSERT_GE(ahead.size(), 2);
    EXPECT_TRUE(ahead[0].endsWith(QStringLiteral("G5.app/Contents/MacOS/G5")));
    EXPECT_TRUE(ahead[1].endsWith(QStringLiteral("Depth3.app/Contents/MacOS/Depth3")));

    TickToEnd(w);
    EXPECT_EQ(Rows(w), QStringList({QStringLiteral("G5 | /Applications/Utilities"),
                                    QStringLiteral("Depth3 | /Applications/Utilities/Deep/Deeper"),
                                    QStringLiteral("Mixed | /Applications"),
                                    QStringLiteral("Classic | /Applications"),
                                    QStringLiteral("Alpha | /Applications")}));
    EXPECT_FALSE(runner.Ran(QStringLiteral("Classic")));
    EXPECT_FALSE(runner.Ran(QStringLiteral("Broken")));
    EXPECT_EQ(runner.Examined().size(), 7) << "each executable examined once";
    // The one line a judgement writes, for bundles only.
    EXPECT_EQ(log.lines, QStringList(4, QStringLiteral("PPC app found")));
    // Column 0 holds the bundle itself, not its executable.
    const auto tag = w->List()->CellTag(0, 0).value<rb::FolderItemPtr>();
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->Name(), QStringLiteral("G5.app"));
    EXPECT_EQ(w->barValue, 9);
    EXPECT_FALSE(w->InfoLabel()->Visible());
}

// Query results that arrive while the walk's entries wait are judged before them; an item
// found by both is judged once.
TEST_F(ApplicationScan, QueryResultsGoFirstAndNothingIsJudgedTwice) {
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Alpha.app"), {Arch::Ppc}));
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Zulu.app"), {Arch::Ppc}));
    ASSERT_TRUE(root.App(QStringLiteral("Users/me/Old.app"), {Arch::Ppc64}));
    Programme* w = OpenHeld();
    w->SpotlightQuery1_Changed(*w->SpotlightQuery1(),
                               {Found(root.Path(QStringLiteral("Applications/Alpha.app"))),
                                Found(root.Path(QStringLiteral("Users/me/Old.app")))},
                               {}, {});
    EXPECT_EQ(w->Timer1()->Mode(), rb::Timer::ModeMultiple);
    EXPECT_EQ(Queued(w).join(u','),
              QStringLiteral("Alpha.app,Zulu.app,query:Alpha.app,query:Old.app"));
    EXPECT_EQ(w->bar()->Maximum(), 4);

    TickToEnd(w);
    EXPECT_EQ(Rows(w), QStringList({QStringLiteral("Old | /Users/me"),
                                    QStringLiteral("Alpha | /Applications"),
                                    QStringLiteral("Zulu | /Applications")}));
    EXPECT_EQ(runner.Examined().size(), 3) << "Alpha was found twice and judged once";
    EXPECT_EQ(w->barValue, 4);
}

TEST_F(ApplicationScan, EndOfTheScanAndQueryResultsAfterIt) {
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Modern.app"), {Arch::X86_64}));
    ASSERT_TRUE(root.App(QStringLiteral("Users/me/Old.app"), {Arch::Ppc}));
    Programme* w = OpenHeld();
    TickToEnd(w);
    EXPECT_EQ(w->Timer1()->Mode(), rb::Timer::ModeOff);
    EXPECT_FALSE(w->bar()->Visible());
    EXPECT_TRUE(w->InfoLabel()->Visible()) << "found but none listed";
    EXPECT_EQ(w->InfoLabel()->Text(),
              QStringLiteral("Auf Ihrem Mac wurden keine alten PPC-Programme gefunden, all Ihre\r"
                             "Software sollte unter Mavericks funktionieren"));

    // An empty report still switches the timer on; the next tick ends the scan again.
    w->SpotlightQuery1_Changed(*w->SpotlightQuery1(), {}, {}, {});
    EXPECT_EQ(w->Timer1()->Mode(), rb::Timer::ModeMultiple);
    w->Timer1_Action(*w->Timer1());
    EXPECT_EQ(w->Timer1()->Mode(), rb::Timer::ModeOff);

    // A later result may add a row; the bar stays hidden and the message stays.
    w->SpotlightQuery1_Changed(*w->SpotlightQuery1(),
                               {Found(root.Path(QStringLiteral("Users/me/Old.app")))}, {}, {});
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->List()->ListCount() == 1; }, 5000));
    EXPECT_FALSE(w->bar()->Visible());
    EXPECT_TRUE(w->InfoLabel()->Visible());
    EXPECT_EQ(w->bar()->Value(), w->bar()->Maximum());
}

TEST_F(ApplicationScan, NothingFoundShowsTheMessageOnTheFirstTick) {
    ASSERT_TRUE(root.MakeDir(QStringLiteral("Applications")));
    Programme* w = Programme::Instance();
    EXPECT_EQ(w->Timer1()->Mode(), rb::Timer::ModeMultiple);
    EXPECT_EQ(w->bar()->Maximum(), 0);
    ASSERT_TRUE(WaitForEnd(w));
    EXPECT_TRUE(w->InfoLabel()->Visible());
}

// No Applications folder and no application anywhere: the query's first gathering reports
// nothing, which starts the timer, and the scan ends with the message.
TEST_F(ApplicationScan, AVolumeWithoutApplicationsEndsWithTheMessage) {
    ASSERT_TRUE(root.Write(QStringLiteral("System/Library/CoreServices/SystemVersion.plist"), ""));
    Programme* w = Programme::Instance();
    EXPECT_EQ(w->Timer1()->Mode(), rb::Timer::ModeOff);
    ASSERT_TRUE(WaitForEnd(w));
    EXPECT_TRUE(w->InfoLabel()->Visible());
    EXPECT_EQ(w->List()->ListCount(), 0);
}

// Names that are no UTF-8, found by the walk and by the query: each is judged once, by its
// own bytes, and shown with U+FFFD.
TEST_F(ApplicationScan, ForeignNamesAreFoundJudgedOnceAndShown) {
    using fixtures::FromBytes;
    const QString apps = root.Path(QStringLiteral("Applications/"));
    const QByteArray ppc = fixtures::ThinMachO(Arch::Ppc, fixtures::MachOType::Executable);
    const QByteArray intel = fixtures::ThinMachO(Arch::X86_64, fixtures::MachOType::Executable);
    ASSERT_TRUE(fixtures::MakeBundle(apps + FromBytes("Caf\xe9 PPC.app"),
                                     QStringLiteral("example.a"), ppc));
    ASSERT_TRUE(fixtures::MakeBundle(apps + FromBytes("Caf\xff PPC.app"),
                                     QStringLiteral("example.b"), intel));
    ASSERT_TRUE(fixtures::MakeBundle(apps + FromBytes("Spiele\xff/Deep PPC.app"),
                                     QStringLiteral("example.c"), ppc));
    Programme* w = Programme::Instance();
    ASSERT_TRUE(
        QTest::qWaitFor([w] { return w->dic->Count() == 3 && !w->bar()->Visible(); }, 20000));
    // Both verdicts need the tool to have read the code by the name's bytes: "Caf\xe9 PPC" is
    // listed for its PowerPC code, "Caf\xff PPC" (Intel code) is not, whatever its name says.
    EXPECT_EQ(Rows(w), (QStringList{QStringLiteral("Deep PPC | /Applications/Spiele\uFFFD"),
                                    QStringLiteral("Caf\uFFFD PPC | /Applications")}));
    const auto listed = w->List()->CellTag(1, 0).value<rb::FolderItemPtr>();
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(rb::EncodePath(listed->NativePath()), rb::EncodePath(apps) + "Caf\xe9 PPC.app");
    QList<QByteArray> examined;
    for (const QString& path : runner.Examined()) examined << rb::EncodePath(path);
    for (const char* executable :
         {"Caf\xe9 PPC.app/Contents/MacOS/main", "Caf\xff PPC.app/Contents/MacOS/main"})
        EXPECT_EQ(examined.count(rb::EncodePath(apps) + executable), 1) << executable;
}

// Closed by a command while its walk lets input through: the walk stops, the window lives
// until the walk has returned, and no tick or query follows.
TEST_F(ApplicationScan, ClosedWhileWalking) {
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(root.MakeDir(QStringLiteral("Applications/F%1/G").arg(i)));
    int entriesAtClose = -1;
    QTimer::singleShot(0, [&] {
        Programme* walking = Programme::Instance();  // the one being built, no second scan
        entriesAtClose = walking->barMaximum;
        walking->Close();
    });
    QPointer<Programme> w = Programme::Instance();
    ASSERT_NE(entriesAtClose, -1) << "the walk let no queued event through";
    ASSERT_FALSE(w.isNull()) << "destroyed under its own walk";
    EXPECT_TRUE(w->Closed());
    EXPECT_EQ(w->Timer1()->Mode(), rb::Timer::ModeOff);
    EXPECT_FALSE(w->SpotlightQuery1()->Running());
    EXPECT_FALSE(w->Visible());
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.isNull(); }, 5000));
    EXPECT_EQ(runner.Count(), 0);
}

TEST_F(ApplicationScan, WithoutApplicationsFolderOnlyTheQueryStartsTheTimer) {
    ASSERT_TRUE(root.App(QStringLiteral("Users/me/Old.app"), {Arch::Ppc}));
    Programme* w = Programme::Instance();
    EXPECT_EQ(w->bar()->Maximum(), 0);
    // The query finds the application elsewhere on the volume and so starts the scan.
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->List()->ListCount() == 1; }, 20000));
    EXPECT_EQ(Rows(w), QStringList{QStringLiteral("Old | /Users/me")});
}

// The walk never enters a bundle; the query finds what lies inside one. What both find is
// judged once.
TEST_F(ApplicationScan, TheQueryAddsApplicationsInsideBundlesAndNothingIsJudgedTwice) {
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Outer.app"), {Arch::X86_64}));
    ASSERT_TRUE(
        root.App(QStringLiteral("Applications/Outer.app/Contents/Helpers/Inner.app"), {Arch::Ppc}));
    Programme* w = Programme::Instance();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->List()->ListCount() == 1 && !w->bar()->Visible(); },
                                20000));
    EXPECT_EQ(Rows(w),
              QStringList{QStringLiteral("Inner | /Applications/Outer.app/Contents/Helpers")});
    int outerRuns = 0;
    for (const QString& path : runner.Examined())
        if (path.endsWith(QLatin1String("Outer.app/Contents/MacOS/Outer"))) ++outerRuns;
    EXPECT_EQ(outerRuns, 1);
    EXPECT_GE(w->barMaximum, 3) << "the walk's Outer and the query's Outer and Inner";
}

// Links are entries of their own and never followed; a crowded folder is walked once.
TEST_F(ApplicationScan, LinkLoopsAndCrowdedFoldersAreWalkedOnce) {
    ASSERT_TRUE(root.App(QStringLiteral("Users/me/Real.app"), {Arch::Ppc}));
    ASSERT_TRUE(root.MakeDir(QStringLiteral("Applications/Crowd")));
    ASSERT_TRUE(
        QFile::link(QStringLiteral(".."), root.Path(QStringLiteral("Applications/Crowd/loop"))));
    ASSERT_TRUE(QFile::link(root.Path(QStringLiteral("Users/me/Real.app")),
                            root.Path(QStringLiteral("Applications/Link.app"))));
    for (int i = 0; i < 10000; ++i) {
        QFile f(root.Path(QStringLiteral("Applications/Crowd/f%1").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Crowd/zz.app"), {Arch::Ppc}));
    Programme* w = OpenHeld();
    EXPECT_EQ(Queued(w), QStringList{QStringLiteral("zz.app")});
}

// Without the tool there is no description: nothing but classic applications is listed.
TEST_F(ApplicationScan, WithoutTheFileToolOnlyClassicApplicationsAreListed) {
    FakeProcessRunner missing;  // every run gives no output, as when the tool cannot start
    layer.services.processRunner = &missing;
    ASSERT_TRUE(root.App(QStringLiteral("Applications/Old.app"), {Arch::Ppc}));
    ASSERT_TRUE(
        fixtures::MakeClassicApplication(root.Path(QStringLiteral("Applications/Classic"))));
    Programme* w = OpenHeld();
    TickToEnd(w);
    EXPECT_EQ(Rows(w), QStringList{QStringLiteral("Classic | /Applications")});
    // The run ahead said nothing, so the tick asked once more for Old alone; never for Classic.
    EXPECT_EQ(missing.calls.size(), 2u);
    for (const FakeProcessRunner::Call& call : missing.calls)
        EXPECT_EQ(call.arguments.size(), 3) << call.arguments.join(u' ').toStdString();
}

// A `file` run that never answers is given up at its limit: the stuck application is described
// by nothing and so not listed; the others of its run are judged.
TEST_F(ApplicationScan, AStuckFileRunIsGivenUpAndTheOthersAreJudged) {
    StuckFileTool tool;
    ASSERT_TRUE(tool.Ok());
    layer.services.fileToolLimitMs = 300;
    for (const char* name : {"Alpha", "Stuck", "Zulu"})
        ASSERT_TRUE(
            root.App(QStringLiteral("Applications/%1.app").arg(QLatin1String(name)), {Arch::Ppc}));
    Programme* w = Programme::Instance();
    ASSERT_TRUE(WaitForEnd(w));
    EXPECT_EQ(Rows(w), QStringList({QStringLiteral("Zulu | /Applications"),
                                    QStringLiteral("Alpha | /Applications")}));
    EXPECT_TRUE(tool.AllGoneWithin(5000));
}

TEST_F(ApplicationScan, CloseInTheMiddleStopsEverythingAndReopeningScansAfresh) {
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(root.App(QStringLiteral("Applications/A%1.app").arg(i, 2, 10, QLatin1Char('0')),
                             {Arch::Ppc}));
    Programme* first = Programme::Instance();
    EXPECT_EQ(Programme::Instance(), first) << "a second press only brings it to the front";
    ASSERT_TRUE(QTest::qWaitFor([first] { return first->List()->ListCount() >= 2; }, 10000));
    QPointer<Programme> gone(first);
    first->Close();
    EXPECT_TRUE(first->Closed());
    EXPECT_EQ(first->Timer1()->Mode(), rb::Timer::ModeOff);
    EXPECT_TRUE(first->itemsToCheck.empty());
    EXPECT_EQ(first->dic->Count(), 0);
    EXPECT_EQ(first->List()->ListCount(), 0);
    const int runs = runner.Count();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
    EXPECT_EQ(runner.Count(), runs) << "no tick after Close";
    EXPECT_TRUE(gone.isNull());

    Programme* second = Programme::Instance();
    EXPECT_FALSE(second->Closed());
    EXPECT_EQ(second->List()->ListCount(), 0);
    EXPECT_EQ(second->barMaximum, 40);
    ASSERT_TRUE(WaitForEnd(second));
    EXPECT_EQ(second->List()->ListCount(), 40);
}

TEST_F(ApplicationScan, RevealIsEnabledExactlyWhileARowIsSelected) {
    ASSERT_TRUE(root.App(QStringLiteral("Applications/A.app"), {Arch::Ppc}));
    ASSERT_TRUE(root.App(QStringLiteral("Applications/B.app"), {Arch::Ppc}));
    Programme* w = OpenHeld();
    TickToEnd(w);
    EXPECT_FALSE(w->RevealButton()->Enabled());
    w->List()->SetListIndex(0);
    EXPECT_TRUE(w->RevealButton()->Enabled());
    w->List()->SetListIndex(-1);
    EXPECT_FALSE(w->RevealButton()->Enabled());
}

// Only the first selected row's item is shown; a file manager that fails shows nothing.
TEST_F(ApplicationScan, RevealShowsTheFirstSelectedItem) {
    ASSERT_TRUE(root.App(QStringLiteral("Applications/A.app"), {Arch::Ppc}));
    ASSERT_TRUE(root.App(QStringLiteral("Applications/B.app"), {Arch::Ppc}));
    Programme* w = OpenHeld();
    TickToEnd(w);
    ASSERT_EQ(w->List()->ListCount(), 2);
    w->List()->SetSelected(1, true);
    w->List()->SetSelected(0, true);
    w->RevealButton()->Push();
    EXPECT_EQ(fileManager.shown, QStringList{root.Path(QStringLiteral("Applications/B.app"))});
    fileManager.result = false;
    w->RevealButton()->Push();
    EXPECT_EQ(fileManager.shown.size(), 2);
}

TEST_F(ApplicationScan, QuestionMarkOpensThePowerPCPage) {
    Programme* w = OpenHeld();
    EXPECT_TRUE(w->hRAM_MouseDown(*w->hRAM(), 3, 3));
    w->hRAM_MouseUp(*w->hRAM(), 40, 40);  // released anywhere
    InfoWindow* info = InfoWindow::Instance();
    EXPECT_TRUE(info->Visible());
    EXPECT_TRUE(info->uRosetta()->Visible());
    EXPECT_FALSE(info->uKEXT()->Visible());
}

// The tool runs with an argument vector and -b: a name is never shell text or an option, and
// letters in the path ("Appc", "i386") do not sway the verdict.
TEST_F(ApplicationScan, HostileNamesRunNoOtherCommandAndGetTheRightVerdict) {
    QTemporaryDir cwd;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    struct Named {
        QString folder;  // below Applications
        std::vector<Arch> archs;
        bool listed;
    };
    const QStringList names = fixtures::HostileNames();
    const std::vector<Named> apps = {
        {names[0] + QStringLiteral(".app"), {Arch::Ppc}, true},
        {names[1] + QStringLiteral(".app"), {Arch::X86_64}, false},
        {names[2] + QStringLiteral(".app"), {Arch::Ppc}, true},
        {names[3] + QStringLiteral(".app"), {Arch::X86_64}, false},
        {names[4] + QStringLiteral(".app"), {Arch::Ppc}, true},
        {names[5] + QStringLiteral(".app"), {Arch::Ppc}, true},
        {names[6] + QStringLiteral(".app"), {Arch::X86_64}, false},
        {names[7] + QStringLiteral("/Old.app"), {Arch::Ppc}, true},
    };
    QStringList expected;
    for (const Named& app : apps) {
        ASSERT_TRUE(root.App(QStringLiteral("Applications/") + app.folder, app.archs));
        if (app.listed) expected << QStringLiteral("Applications/") + app.folder;
    }
    Programme* w = Programme::Instance();
    ASSERT_TRUE(WaitForEnd(w));
    QStringList listed;
    for (int i = 0; i < w->List()->ListCount(); ++i) {
        const auto item = w->List()->CellTag(i, 0).value<rb::FolderItemPtr>();
        ASSERT_TRUE(item);
        listed << QDir(root.Root()).relativeFilePath(item->NativePath());
    }
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    for (const QStringList& call : runner.calls) {
        ASSERT_GE(call.size(), 4) << call.join(u' ').toStdString();
        EXPECT_EQ(call.mid(0, 3), QStringList({QStringLiteral("file"), QStringLiteral("-b"),
                                               QStringLiteral("--")}));
    }
    EXPECT_EQ(runner.Examined().size(), static_cast<qsizetype>(apps.size()))
        << "each application examined once, by its path alone";
    EXPECT_FALSE(QFile::exists(cwd.filePath(QStringLiteral("kelvaro-injected"))));
    QDir::setCurrent(previous);
}

// An executable that is a link is judged by the file it leads to, as long as the way stays on
// the volume (an absolute target is a path on the Mac); a script or a link that leaves the
// volume holds no code, whatever its words ("ppc" in "AppCleaner", "snappcast").
TEST_F(ApplicationScan, ExecutablesAreJudgedByTheCodeTheyLeadTo) {
    QTemporaryDir outside;  // PowerPC code beside the volume, never to be examined
    ASSERT_TRUE(
        fixtures::WriteFile(outside.filePath(QStringLiteral("ppc-bin")),
                            fixtures::ThinMachO(Arch::Ppc, fixtures::MachOType::Executable)));
    const QByteArray host = QFile::encodeName(outside.filePath(QStringLiteral("ppc-bin")));
    // From Contents/MacOS up past the file system's root, then down to `host`: natively the
    // same file, but by way of the volume's parent.
    QByteArray escape;
    for (int i = 0; i < root.Root().count(u'/') + 4; ++i) escape += "../";
    escape += host.mid(1);
    struct Case {
        const char* app;    // below Applications
        QByteArray target;  // the executable's link target; empty: `code` itself
        QByteArray code;
        bool listed;
    };
    const QByteArray x86 = fixtures::ThinMachO(Arch::X86_64, fixtures::MachOType::Executable);
    const Case cases[] = {
        {"Cleaner.app", "AppCleaner-bin", {}, false},
        {"Launcher.app", {}, fixtures::Script("snappcast"), false},
        {"LinkedOld.app", "../../../../Library/Old/ppc-bin", {}, true},
        {"Absolute.app", "/Library/Old/ppc-bin", {}, true},
        {"PEF.app", {}, fixtures::PefExecutable(), true},
        {"Escape.app", escape, {}, false},
        {"Host.app", host, {}, false},
        {"Loop.app", "Loop", {}, false},
        {"Dangling.app", "gone-ppc", {}, false},
    };
    ASSERT_TRUE(root.Write(QStringLiteral("Library/Old/ppc-bin"),
                           fixtures::ThinMachO(Arch::Ppc, fixtures::MachOType::Executable)));
    QStringList expected;
    for (const Case& c : cases) {
        const QString path = root.Path(QStringLiteral("Applications/") + QLatin1String(c.app));
        if (c.target.isEmpty())
            ASSERT_TRUE(fixtures::MakeBundle(path, QStringLiteral("example.app"), c.code)) << c.app;
        else
            ASSERT_TRUE(fixtures::MakeLinkedBundle(path, QStringLiteral("example.app"), c.target))
                << c.app;
        if (c.listed) expected << QString::fromLatin1(c.app).chopped(4);
    }
    ASSERT_TRUE(
        root.Write(QStringLiteral("Applications/Cleaner.app/Contents/MacOS/AppCleaner-bin"), x86));
    Programme* w = OpenHeld();
    TickToEnd(w);
    QStringList listed;
    for (int i = 0; i < w->List()->ListCount(); ++i) listed << w->List()->Cell(i, 1);
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    // The tool only ever sees files on the volume, and never a link.
    for (const QString& path : runner.Examined()) {
        EXPECT_TRUE(path.startsWith(root.Root() + u'/')) << path.toStdString();
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << path.toStdString();
    }
    EXPECT_TRUE(runner.Examined().contains(root.Path(QStringLiteral("Library/Old/ppc-bin"))));
}

}  // namespace
