// The extension scan window on generated Mac volumes: what is queued and in which order,
// which rows appear with which platforms, how the scan ends, closing and reopening.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/base/PathBytes.h"
#include "scans/ScanRoot.h"
#include "scans/SystemExtensionsWindow.h"
#include "shell/InfoWindow.h"
#include "support/StuckFileTool.h"

namespace {

using fixtures::Arch;
using fixtures::MachOType;
// Short names for the two Mach-O kinds the fixtures write. Kext() uses the first unless a test
// passes kBundle for a plain loadable bundle.
constexpr auto kKext = MachOType::KextBundle;
constexpr auto kBundle = MachOType::Bundle;

// One list row as the tests compare it: cells 1 to 4 of the window's list, in column order. The
// defaulted == lets EXPECT_EQ compare whole rows and vectors of rows.
struct Row {
    QString name, platforms, path, id;
    bool operator==(const Row&) const = default;
};

// gtest finds this overload by argument-dependent lookup in the same namespace as Row. It uses it
// to print a Row when an EXPECT_EQ on rows fails, with the cells separated by " | ".
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name.toStdString() << " | " << r.platforms.toStdString() << " | "
        << r.path.toStdString() << " | " << r.id.toStdString();
}

// Reads every row of the window's list from top to bottom, taking cells 1 to 4. Column 0 is never
// read.
std::vector<Row> Rows(SystemExtensionsWindow* w) {
    std::vector<Row> rows;
    rb::Listbox* list = w->List();
    for (int i = 0; i < list->ListCount(); ++i)
        rows.push_back({list->Cell(i, 1), list->Cell(i, 2), list->Cell(i, 3), list->Cell(i, 4)});
    return rows;
}

// Names of the items still waiting in itemsToCheck, in queue order. Called right after Open,
// before any tick has taken an item, it shows the whole queue.
QStringList QueuedNames(SystemExtensionsWindow* w) {
    QStringList names;
    for (const auto& item : w->itemsToCheck) names << item->Name();
    return names;
}

// root, runner, layer and fileManager, used throughout, come from ScanWindowTest.
class ExtensionScan : public ScanWindowTest {
  protected:
    // Opens the window; its walk has run, no tick yet.
    SystemExtensionsWindow* Open() { return SystemExtensionsWindow::Instance(); }

    // Lets the scan run to the tick that ends it.
    static bool Finish(SystemExtensionsWindow* w) {
        // qWaitFor keeps processing events while it polls, so the scan's ticks run. It returns
        // false after 20 s if the timer never turns off, and ASSERT_TRUE(Finish(w)) then stops the
        // test.
        return QTest::qWaitFor([w] { return w->Timer1()->Mode() == rb::Timer::ModeOff; }, 20000);
    }

    // Writes a bundle under the test volume at `relative` with identifier `id` and a Mach-O
    // executable holding `archs`. It returns false when writing fails, which every caller asserts.
    bool Kext(const QString& relative, const QString& id, std::vector<Arch> archs,
              MachOType type = kKext) {
        return root.Bundle(relative, id, archs, type);
    }
};

// The three folders in order; System.kext, other names and ordinary folders left out; a
// kernel extension with "Plugins" stands for its entries; the last queued is checked first.
TEST_F(ExtensionScan, QueuesTheThreeFoldersAndListsTheLastQueuedFirst) {
    const QString sle = QStringLiteral("System/Library/Extensions/");
    ASSERT_TRUE(
        Kext(sle + QStringLiteral("System.kext"), QStringLiteral("example.system"), {Arch::Ppc}));
    ASSERT_TRUE(Kext(sle + QStringLiteral("AppleThing.kext"), QStringLiteral("COM.Apple.thing"),
                     {Arch::Ppc}));
    ASSERT_TRUE(Kext(sle + QStringLiteral("OldDriver.kext"), QStringLiteral("example.old"),
                     {Arch::Ppc, Arch::I386}));
    ASSERT_TRUE(Kext(sle + QStringLiteral("g5.kext"), QStringLiteral("example.g5"), {Arch::Ppc64}));
    ASSERT_TRUE(Kext(sle + QStringLiteral("Modern.kext"), QStringLiteral("example.modern"),
                     {Arch::X86_64}));
    ASSERT_TRUE(Kext(sle + QStringLiteral("Universal.kext"), QStringLiteral("example.universal"),
                     {Arch::Ppc, Arch::X86_64}));
    ASSERT_TRUE(
        Kext(sle + QStringLiteral("Parent.kext"), QStringLiteral("example.parent"), {Arch::Ppc}));
    ASSERT_TRUE(Kext(sle + QStringLiteral("Parent.kext/Plugins/Inner.kext"),
                     QStringLiteral("example.inner"), {Arch::I386}));
    ASSERT_TRUE(Kext(sle + QStringLiteral("Parent.kext/Plugins/Helper.bundle"),
                     QStringLiteral("example.helper"), {Arch::Ppc7400}, kBundle));
    ASSERT_TRUE(Kext(sle + QStringLiteral("NoId.kext"), QString(), {Arch::Ppc}));
    fixtures::BundleContents noExecutable;
    noExecutable.identifier = QStringLiteral("example.noexec");
    ASSERT_TRUE(fixtures::MakeBundle(root.Path(sle + QStringLiteral("NoExec.kext")), noExecutable));
    ASSERT_TRUE(Kext(sle + QStringLiteral("Folder/Hidden.kext"), QStringLiteral("example.hidden"),
                     {Arch::Ppc}));
    ASSERT_TRUE(root.Write(sle + QStringLiteral("readme.txt"), "x"));
    ASSERT_TRUE(Kext(QStringLiteral("System/Library/Extensions off/Disabled.kext"),
                     QStringLiteral("example.off"), {Arch::I386}));
    ASSERT_TRUE(Kext(QStringLiteral("Library/Extensions/Third.bundle"),
                     QStringLiteral("example.third"), {Arch::Ppc}, kBundle));
    ASSERT_TRUE(Kext(QStringLiteral("Library/Extensions/Fourth.kext"),
                     QStringLiteral("example.fourth"), {Arch::X86_64}));

    // Expected queue: System/Library/Extensions first, sorted regardless of case (g5 falls between
    // AppleThing and Modern). Parent.kext is replaced by its plug-ins Helper and Inner. Then comes
    // "Extensions off", then Library/Extensions. System.kext, readme.txt and Folder/Hidden.kext
    // are absent.
    SystemExtensionsWindow* w = Open();
    EXPECT_EQ(
        QueuedNames(w).join(u','),
        QStringLiteral(
            "AppleThing.kext,g5.kext,Modern.kext,NoExec.kext,NoId.kext,OldDriver.kext,"
            "Helper.bundle,Inner.kext,Universal.kext,Disabled.kext,Fourth.kext,Third.bundle"));
    // The bar's maximum is the queue length: 9 from the first folder, 1 from the second and 2 from
    // the third make 12.
    EXPECT_EQ(w->bar()->Maximum(), 12);
    EXPECT_EQ(w->bar()->Value(), 0);
    ASSERT_TRUE(Finish(w));

    const QString sleShown = QStringLiteral("/System/Library/Extensions");
    // Rows appear in reverse queue order. AppleThing, NoExec, and the items whose code has an
    // x86_64 slice (Modern, Universal, Fourth) give no row. Helper's ppc7400 code is shown as "PPC
    // 32bit".
    const std::vector<Row> expected = {
        {QStringLiteral("Third.bundle"), QStringLiteral("PPC 32bit"),
         QStringLiteral("/Library/Extensions"), QStringLiteral("example.third")},
        {QStringLiteral("Disabled.kext"), QStringLiteral("Intel 32bit"),
         QStringLiteral("/System/Library/Extensions off"), QStringLiteral("example.off")},
        {QStringLiteral("Inner.kext"), QStringLiteral("Intel 32bit"),
         sleShown + QStringLiteral("/Parent.kext/Plugins"), QStringLiteral("example.inner")},
        {QStringLiteral("Helper.bundle"), QStringLiteral("PPC 32bit"),
         sleShown + QStringLiteral("/Parent.kext/Plugins"), QStringLiteral("example.helper")},
        {QStringLiteral("OldDriver.kext"), QStringLiteral("PPC 32bit, Intel 32bit"), sleShown,
         QStringLiteral("example.old")},
        {QStringLiteral("NoId.kext"), QStringLiteral("PPC 32bit"), sleShown, QString()},
        {QStringLiteral("g5.kext"), QStringLiteral("PPC 64bit"), sleShown,
         QStringLiteral("example.g5")},
    };
    const std::vector<Row> rows = Rows(w);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The display path starts with the volume's name; compare below it.
        Row r = rows[i];
        // Keeps the path from its first slash on, so "Vol/System/Library/Extensions" compares as
        // "/System/Library/Extensions". A path without a slash is compared whole.
        const qsizetype slash = r.path.indexOf(u'/');
        r.path = slash >= 0 ? r.path.mid(slash) : r.path;
        EXPECT_EQ(r, expected[i]) << "row " << i;
    }
    // Apple's own ran no command; the bundle without an executable neither.
    EXPECT_FALSE(runner.Ran(QStringLiteral("AppleThing")));
    EXPECT_FALSE(runner.Ran(QStringLiteral("NoExec")));
    EXPECT_FALSE(runner.Ran(QStringLiteral("System.kext")));
    // Twelve queued minus AppleThing (skipped as Apple's) and NoExec (no executable) leaves 10
    // examinations, one per executable.
    EXPECT_EQ(runner.Examined().size(), 10) << "each executable examined once";
    // When the scan ends, the bar is hidden but left at its maximum. The info label stays hidden
    // because rows were listed.
    EXPECT_FALSE(w->bar()->Visible());
    EXPECT_FALSE(w->InfoLabel()->Visible());
    EXPECT_EQ(w->bar()->Value(), 12);
}

// Names that are no UTF-8 are found, examined by their bytes and shown with U+FFFD; a
// plug-ins folder is found in any case of letters, and a file named "Plugins" is no folder.
TEST_F(ExtensionScan, ForeignNamesAndPlugInsSpellings) {
    using fixtures::FromBytes;
    // Unlike the other tests, this is an absolute path from root.Path, because the bundles are
    // made with fixtures calls that take full paths.
    const QString le = root.Path(QStringLiteral("Library/Extensions/"));
    const QByteArray ppcKext = fixtures::ThinMachO(Arch::Ppc, kKext);
    // The name holds the single byte 0xFC, which is not valid UTF-8, so it survives only as bytes.
    ASSERT_TRUE(fixtures::MakeBundle(le + FromBytes("Gr\xfcn.kext"),
                                     QStringLiteral("example.gruen"), ppcKext));
    // Here the plug-ins folder is spelled "PlugIns", so Case.kext should be replaced by
    // CaseInner.kext in the queue.
    ASSERT_TRUE(fixtures::MakeKextWithPlugIns(le + QStringLiteral("Case.kext"), ppcKext,
                                              QStringLiteral("PlugIns"),
                                              {QStringLiteral("CaseInner.kext")}));
    // File.kext holds a plain file named "Plugins". It is therefore queued as itself and not
    // searched for plug-ins.
    ASSERT_TRUE(fixtures::MakeKextWithPluginsFile(le + QStringLiteral("File.kext"), ppcKext));

    SystemExtensionsWindow* w = Open();
    EXPECT_EQ(QueuedNames(w).join(u','),
              QStringLiteral("CaseInner.kext,File.kext,") + FromBytes("Gr\xfcn.kext"));
    ASSERT_TRUE(Finish(w));
    QStringList names;
    for (const Row& row : Rows(w)) names << row.name;
    // The tool read the code itself, through the name's bytes.
    ASSERT_FALSE(Rows(w).empty());
    EXPECT_EQ(Rows(w).front().platforms, QStringLiteral("PPC 32bit"));
    // Reverse queue order again. The undecodable byte is shown as U+FFFD in the list cell, while
    // the item keeps its real bytes.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Gr\uFFFDn.kext"), QStringLiteral("File.kext"),
                                  QStringLiteral("CaseInner.kext")}));
    QList<QByteArray> examined;
    // EncodePath turns each examined path back into bytes, so the check below matches the original
    // 0xFC byte and not the replacement character.
    for (const QString& path : runner.Examined()) examined << rb::EncodePath(path);
    EXPECT_TRUE(examined.contains(rb::EncodePath(le) + "Gr\xfcn.kext/Contents/MacOS/main"));
    // The row keeps the item itself, for the reveal.
    const auto item = w->List()->RowTag(0).value<rb::FolderItemPtr>();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Exists());
}

// A broken property list is no bundle with an executable; names that a shell would read as
// commands or options reach the tool as one argument each.
TEST_F(ExtensionScan, BrokenPropertyListsAndHostileNames) {
    // Runs with a fresh temporary working folder, so a name run as a shell command that writes a
    // relative file would leave it here, where the check at the end looks.
    QTemporaryDir cwd;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    const QString le = QStringLiteral("Library/Extensions/");
    fixtures::BundleContents broken;
    // A raw Info.plist the test treats as broken. The explicit length keeps exactly these 11
    // bytes.
    broken.rawInfoPlist = QByteArray("bplist00\xd1\x01\x02", 11);
    ASSERT_TRUE(fixtures::MakeBundle(root.Path(le + QStringLiteral("Broken.kext")), broken));
    const QStringList names = fixtures::HostileNames();
    ASSERT_TRUE(
        Kext(le + names[2] + QStringLiteral(".kext"), QStringLiteral("example.a"), {Arch::Ppc}));
    ASSERT_TRUE(Kext(le + names[5] + QStringLiteral(".bundle"), QStringLiteral("example.b"),
                     {Arch::Ppc64}, kBundle));
    ASSERT_TRUE(
        Kext(le + names[4] + QStringLiteral(".kext"), QStringLiteral("example.c"), {Arch::X86_64}));
    SystemExtensionsWindow* w = Open();
    // Broken.kext is still queued, making 4 with the three named bundles, though it gives no row
    // and runs no command.
    EXPECT_EQ(w->bar()->Maximum(), 4);
    ASSERT_TRUE(Finish(w));
    QStringList listed;
    for (const Row& row : Rows(w)) listed << row.name + QStringLiteral(": ") + row.platforms;
    // names[4] carries x86_64 code and so gives no row. The remaining two appear in reverse queue
    // order.
    EXPECT_EQ(listed, QStringList({names[5] + QStringLiteral(".bundle: PPC 64bit"),
                                   names[2] + QStringLiteral(".kext: PPC 32bit")}));
    EXPECT_FALSE(runner.Ran(QStringLiteral("Broken")));
    // Every run starts "file -b --". The "--" ends the options, so a name beginning with "-"
    // reaches `file` as a path.
    for (const QStringList& call : runner.calls)
        EXPECT_EQ(call.mid(0, 3), QStringList({QStringLiteral("file"), QStringLiteral("-b"),
                                               QStringLiteral("--")}));
    EXPECT_FALSE(QFile::exists(cwd.filePath(QStringLiteral("kelvaro-injected"))));
    QDir::setCurrent(previous);
}

// A kernel extension's executable that is a link is read through to its code; one that holds
// no code (a script) has no platforms; a link that leaves the volume gives no executable.
TEST_F(ExtensionScan, LinkedExecutablesAreReadThroughToTheirCode) {
    const QString le = QStringLiteral("Library/Extensions/");
    // The folder and file names deliberately say the opposite of the code they hold, so the
    // platform must come from the bytes. "x86_64-bin" holds x86_64 code and "build - x86_64/Bin"
    // holds PPC code.
    ASSERT_TRUE(root.Write(QStringLiteral("Library/Code/x86_64-bin"),
                           fixtures::ThinMachO(Arch::X86_64, kKext)));
    ASSERT_TRUE(root.Write(QStringLiteral("Library/Code/build - x86_64/Bin"),
                           fixtures::ThinMachO(Arch::Ppc, kKext)));
    // From LinkX64.kext/Contents/MacOS, four ".." steps go up through Contents, LinkX64.kext,
    // Extensions and Library. The link therefore lands on Library/Code/x86_64-bin inside the
    // volume.
    ASSERT_TRUE(fixtures::MakeLinkedBundle(root.Path(le + QStringLiteral("LinkX64.kext")),
                                           QStringLiteral("example.x64"),
                                           "../../../../Code/x86_64-bin"));
    // The absolute link is read inside the volume, as the expected "LinkPPC.kext: PPC 32bit" row
    // shows.
    ASSERT_TRUE(fixtures::MakeLinkedBundle(root.Path(le + QStringLiteral("LinkPPC.kext")),
                                           QStringLiteral("example.ppc"),
                                           "/Library/Code/build - x86_64/Bin"));
    fixtures::BundleContents script;
    script.identifier = QStringLiteral("example.script");
    // The executable's name and content mention x86_64, but it is a script, so no platform is
    // found and its row has an empty platform cell.
    script.executableName = QStringLiteral("x86_64 tool");
    script.executable = fixtures::Script("x86_64-runner");
    ASSERT_TRUE(fixtures::MakeBundle(root.Path(le + QStringLiteral("Script.bundle")), script));
    QByteArray up;  // up past the file system's root from the kext's Contents/MacOS
    // Five steps climb from Contents/MacOS to the volume root, and one more per slash in the
    // root's path climbs past the file system's root. The target therefore resolves outside the
    // volume.
    for (int i = 0; i < root.Root().count(u'/') + 5; ++i) up += "../";
    ASSERT_TRUE(fixtures::MakeLinkedBundle(root.Path(le + QStringLiteral("Away.kext")),
                                           QStringLiteral("example.away"), up + "bin/true"));
    SystemExtensionsWindow* w = Open();
    ASSERT_TRUE(Finish(w));
    QStringList listed;
    for (const Row& row : Rows(w)) listed << row.name + QStringLiteral(": ") + row.platforms;
    // LinkX64 is left out for its x86_64 code and Away for having no executable. Script and
    // LinkPPC appear in reverse queue order.
    EXPECT_EQ(listed, QStringList({QStringLiteral("Script.bundle: "),
                                   QStringLiteral("LinkPPC.kext: PPC 32bit")}));
    EXPECT_FALSE(runner.Ran(QStringLiteral("Away")));
    EXPECT_FALSE(runner.Examined().contains(QStringLiteral("/bin/true")));
}

TEST_F(ExtensionScan, EndStates) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::vector<Arch>>> kexts;
        // Whether the info label should be visible once the scan ends.
        bool message;
    };
    const Case cases[] = {
        {"nothing queued", {}, true},
        {"nothing listed",
         {{"Modern.kext", {Arch::X86_64}}, {"Both.kext", {Arch::Ppc, Arch::X86_64}}},
         true},
        {"some listed", {{"Old.kext", {Arch::Ppc}}, {"Modern.kext", {Arch::X86_64}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own empty volume and points macRoot at it, so it sees none of the
        // fixture's root or of earlier cases.
        ScanRoot volume;
        layer.services.macRoot = volume.Root();
        for (const auto& [name, archs] : c.kexts)
            ASSERT_TRUE(
                volume.Bundle(QStringLiteral("Library/Extensions/") + QString::fromLatin1(name),
                              QStringLiteral("example.x"), archs, kKext));
        SystemExtensionsWindow* w = Open();
        EXPECT_EQ(w->bar()->Maximum(), static_cast<int>(c.kexts.size()));
        ASSERT_TRUE(Finish(w));
        EXPECT_FALSE(w->bar()->Visible());
        EXPECT_EQ(w->InfoLabel()->Visible(), c.message);
        // The label's text is checked in every case, whether or not it is shown; only its
        // visibility differs between cases.
        EXPECT_EQ(w->InfoLabel()->Text(),
                  QStringLiteral(
                      "Auf Ihrem Mac wurden keine 32-Bit-Erweiterungen gefunden, Treiberprobleme\r"
                      "sind unter Mavericks nicht zu erwarten."));
        // Closing and delivering the deferred delete destroy the window, so the next case's Open
        // builds a new one with a fresh walk instead of returning this one.
        w->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ExtensionScan, AnItemThatVanishesBeforeItsTickIsSkipped) {
    ASSERT_TRUE(Kext(QStringLiteral("Library/Extensions/Gone.kext"), QStringLiteral("example.gone"),
                     {Arch::Ppc}));
    ASSERT_TRUE(Kext(QStringLiteral("Library/Extensions/Stays.kext"),
                     QStringLiteral("example.stays"), {Arch::Ppc}));
    SystemExtensionsWindow* w = Open();
    // Gone.kext is deleted after the walk queued it but before its tick.
    ASSERT_TRUE(
        QDir(root.Path(QStringLiteral("Library/Extensions/Gone.kext"))).removeRecursively());
    ASSERT_TRUE(Finish(w));
    ASSERT_EQ(w->List()->ListCount(), 1);
    EXPECT_EQ(w->List()->Cell(0, 1), QStringLiteral("Stays.kext"));
    // The skipped item still advances the bar: two queued items give a value of 2.
    EXPECT_EQ(w->bar()->Value(), 2);
}

// A `file` run that never answers is given up at its limit; the window answers meanwhile, the
// other items of that run are judged, and the stuck one is described by nothing: a row with an
// empty platform cell.
TEST_F(ExtensionScan, AStuckFileRunHoldsUpNeitherTheWindowNorTheOtherItems) {
    StuckFileTool tool;
    ASSERT_TRUE(tool.Ok());
    // The limit is 300 ms, so the stuck run is abandoned well within Finish's 20 s.
    layer.services.fileToolLimitMs = 300;
    const QString le = QStringLiteral("Library/Extensions/");
    ASSERT_TRUE(Kext(le + QStringLiteral("A.kext"), QStringLiteral("example.a"), {Arch::Ppc}));
    ASSERT_TRUE(Kext(le + QStringLiteral("Stuck.kext"), QStringLiteral("example.s"), {Arch::Ppc}));
    ASSERT_TRUE(Kext(le + QStringLiteral("Z.kext"), QStringLiteral("example.z"), {Arch::X86_64}));
    SystemExtensionsWindow* w = Open();
    bool answeredWhileStuck = false;
    // Fires 100 ms in, while the stuck run is pending. It can only run if the event loop is free,
    // and the bar is still visible then.
    QTimer::singleShot(100, w, [&] { answeredWhileStuck = w->bar()->Visible(); });
    ASSERT_TRUE(Finish(w));
    EXPECT_TRUE(answeredWhileStuck);
    QStringList listed;
    for (const Row& row : Rows(w)) listed << row.name + QStringLiteral(": ") + row.platforms;
    // Stuck.kext gets a row with an empty platform cell, and Z.kext is left out for its x86_64
    // code. A.kext is still judged.
    EXPECT_EQ(listed,
              QStringList({QStringLiteral("Stuck.kext: "), QStringLiteral("A.kext: PPC 32bit")}));
    // Every process the stuck tool started must have ended within 5 s of the scan's end.
    EXPECT_TRUE(tool.AllGoneWithin(5000));
}

TEST_F(ExtensionScan, ClosingStopsTheScanAndReopeningStartsAgain) {
    // arg(i, 2, 10, '0') pads to two digits, so 7 becomes "K07". The 30 names then sort in numeric
    // order.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(
            Kext(QStringLiteral("Library/Extensions/K%1.kext").arg(i, 2, 10, QLatin1Char('0')),
                 QStringLiteral("example.k"), {Arch::Ppc}));
    SystemExtensionsWindow* first = Open();
    EXPECT_EQ(SystemExtensionsWindow::Instance(), first)
        << "a second press only brings it to the front";
    // Waits for at least two rows, so Close comes in the middle of the 30-item scan rather than
    // after it.
    ASSERT_TRUE(QTest::qWaitFor([first] { return first->List()->ListCount() >= 2; }, 10000));
    // The QPointer becomes null once the window is deleted, which the check below relies on.
    QPointer<SystemExtensionsWindow> gone(first);
    first->Close();
    // Close turns the timer off at once, before any deferred deletion happens.
    EXPECT_EQ(first->Timer1()->Mode(), rb::Timer::ModeOff);
    const int runs = runner.Count();
    // Delivers the deferred delete and then gives the event loop 50 ms in which a leftover tick
    // could still start a run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
    EXPECT_EQ(runner.Count(), runs) << "no tick after Close";
    EXPECT_TRUE(gone.isNull());

    // The reopened window starts over: an empty list and a queue of all 30 again, all of which it
    // lists.
    SystemExtensionsWindow* second = Open();
    EXPECT_EQ(second->List()->ListCount(), 0);
    EXPECT_EQ(second->bar()->Maximum(), 30);
    ASSERT_TRUE(Finish(second));
    EXPECT_EQ(second->List()->ListCount(), 30);
}

TEST_F(ExtensionScan, RevealIsEnabledExactlyWhileARowIsSelected) {
    ASSERT_TRUE(Kext(QStringLiteral("Library/Extensions/A.kext"), QStringLiteral("example.a"),
                     {Arch::Ppc}));
    ASSERT_TRUE(Kext(QStringLiteral("Library/Extensions/B.kext"), QStringLiteral("example.b"),
                     {Arch::Ppc}));
    SystemExtensionsWindow* w = Open();
    ASSERT_TRUE(Finish(w));
    // No row is selected after the scan, so Reveal starts disabled.
    EXPECT_FALSE(w->RevealButton()->Enabled());
    w->List()->SetListIndex(1);
    EXPECT_TRUE(w->RevealButton()->Enabled());
    // An index of -1 clears the selection, and Reveal is disabled again.
    w->List()->SetListIndex(-1);
    EXPECT_FALSE(w->RevealButton()->Enabled());
}

TEST_F(ExtensionScan, RevealShowsTheFirstSelectedItem) {
    ASSERT_TRUE(Kext(QStringLiteral("Library/Extensions/A.kext"), QStringLiteral("example.a"),
                     {Arch::Ppc}));
    ASSERT_TRUE(Kext(QStringLiteral("Library/Extensions/B.kext"), QStringLiteral("example.b"),
                     {Arch::Ppc}));
    SystemExtensionsWindow* w = Open();
    ASSERT_TRUE(Finish(w));
    // Both rows are selected, but Reveal shows only the item of the first selected row.
    w->List()->SetSelected(0, true);
    w->List()->SetSelected(1, true);
    w->RevealButton()->Push();
    // The rows are B, A: the last queued first.
    EXPECT_EQ(fileManager.shown,
              QStringList{root.Path(QStringLiteral("Library/Extensions/B.kext"))});
}

TEST_F(ExtensionScan, QuestionMarkOpensTheKernelExtensionsPage) {
    SystemExtensionsWindow* w = Open();
    // MouseDown on the question mark returns true, claiming the click. The MouseUp below then
    // opens the page even at 40,40, away from the press.
    EXPECT_TRUE(w->hKEXT_MouseDown(*w->hKEXT(), 3, 3));
    w->hKEXT_MouseUp(*w->hKEXT(), 40, 40);  // released anywhere
    InfoWindow* info = InfoWindow::Instance();
    EXPECT_TRUE(info->Visible());
    // The info window opens on its kernel-extensions part, with the Rosetta part hidden.
    EXPECT_TRUE(info->uKEXT()->Visible());
    EXPECT_FALSE(info->uRosetta()->Visible());
}

}  // namespace
