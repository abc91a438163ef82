// The nine readiness tests, run the way the program runs them: by opening the main window on a
// fake machine.
#include <gtest/gtest.h>

#include <functional>

#include "app/support/AppTestSupport.h"
#include "platform/ui/Application.h"
#include "shell/Pictures.h"

namespace {

using apptest::Machine;

// The three verdicts a row's bar can show.
enum class Light { Green, Yellow, Red };

// Maps a verdict to its bar picture. Tests compare bars by pointer, which relies on each accessor
// returning one cached picture. The final return is reached only for a value outside the enum.
rb::PicturePtr PictureOf(Light light) {
    switch (light) {
        case Light::Green:
            return Anzeigebalken_grün();
        case Light::Yellow:
            return Anzeigebalken_gelb();
        case Light::Red:
            return Anzeigebalken_rot();
    }
    return nullptr;
}

// A readiness row as two member-function pointers, called as (w->*row.value)() for its label and
// (w->*row.bar)() for its bar.
struct RowOf {
    rb::Label* (MainWindow::*value)() const;
    AmpelCanvas* (MainWindow::*bar)() const;
};
const RowOf kCPU{&MainWindow::iCPU, &MainWindow::oCPU};
const RowOf k64{&MainWindow::i64bit, &MainWindow::o64};
const RowOf kHD{&MainWindow::iHD, &MainWindow::oHD};
const RowOf kRAM{&MainWindow::iRAM, &MainWindow::oRAM};
const RowOf kVRAM{&MainWindow::iVRAM, &MainWindow::oVRAM};
const RowOf kCL{&MainWindow::iOpenCL, &MainWindow::oCL};
const RowOf kOS{&MainWindow::iOS, &MainWindow::oOS};
const RowOf kAppStore{&MainWindow::iAppStore, &MainWindow::oAppStore};
const RowOf kModell{&MainWindow::iModell, &MainWindow::oModell};

// The rows in the order the tests run.
const RowOf kTestOrder[] = {kCPU, k64, kHD, kRAM, kVRAM, kCL, kOS, kAppStore, kModell};

// One MB in bytes as a double, so Ram computes in floating point; Ram(3000) sets 3145728000 bytes.
constexpr double kMB = 1024.0 * 1024.0;

class ReadinessFixture : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // The verdicts are told apart by picture identity: all three must load and differ.
        ASSERT_NE(Anzeigebalken_grün(), nullptr);
        ASSERT_NE(Anzeigebalken_gelb(), nullptr);
        ASSERT_NE(Anzeigebalken_rot(), nullptr);
        ASSERT_NE(Anzeigebalken_grün(), Anzeigebalken_gelb());
        ASSERT_NE(Anzeigebalken_gelb(), Anzeigebalken_rot());
    }
};

// ---- one row, one machine ----

struct Reading {
    const char* name;
    // Changes the fake machine before the window opens and runs every test.
    std::function<void(Machine&)> arrange;
    RowOf row;
    const char* text;  // nullptr: not checked
    // Expected verdict, checked by comparing the bar's picture pointer with PictureOf.
    Light light;
    // A trace line that must appear exactly when `linePresent`; nullptr: not checked.
    const char* line = nullptr;
    // When true, the line must appear exactly once; when false, it must not appear at all.
    bool linePresent = false;
};

// gtest prints a parameter through this overload, so a failure names the reading instead of
// dumping its bytes.
void PrintTo(const Reading& r, std::ostream* os) {
    *os << r.name;
}

class ReadingTest : public ReadinessFixture, public ::testing::WithParamInterface<Reading> {};

// Opening the window runs all nine tests. "MainWindow.Open 2" appearing once shows the run reached
// its end; if it did not, the whole log is printed.
TEST_P(ReadingTest, RowShowsValueAndVerdict) {
    const Reading& r = GetParam();
    r.arrange(machine);
    MainWindow* w = OpenMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(LogCount(QStringLiteral("MainWindow.Open 2")), 1) << log.join(u'\n').toStdString();

    if (r.text != nullptr) {
        EXPECT_EQ((w->*r.row.value)()->Text(), QString::fromUtf8(r.text));
    }
    EXPECT_EQ((w->*r.row.bar)()->Image(), PictureOf(r.light));
    if (r.line != nullptr) {
        EXPECT_EQ(LogCount(QString::fromUtf8(r.line)), r.linePresent ? 1 : 0);
    }
}

// Each helper returns a lambda that captures its argument by value and sets one field of the fake
// machine, ready to use as Reading::arrange.
auto Cpu(double hz) {
    return [hz](Machine& m) { m.info.cpuHz = hz; };
}
auto Disk(qint64 totalKB, qint64 freeKB) {
    // Sizes are in KB, and the label divides by a million: 500000000 total and 120000000 free show
    // "500/120 GB". The verdict depends only on free space.
    return [=](Machine& m) { m.info.volume = rb::VolumeSizeKB{totalKB, freeKB}; };
}
auto Ram(double mb) {
    // The label divides bytes by 1024 twice and rounds to one decimal. For example, 1201 MB gives
    // 1.17, shown as "1.2 GB", and 1999 MB gives 1.95, shown as "2.0 GB" but still red.
    return [mb](Machine& m) { m.info.ramBytes = mb * kMB; };
}
auto Vram(qint64 mb) {
    // Multiplies in qint64; the VRAM label stays in MB at every size.
    return [mb](Machine& m) { m.info.vramBytes = mb * 1024 * 1024; };
}
// Number of OpenCL devices; any count from one up shows "Ja".
auto OpenCL(int devices) {
    return [devices](Machine& m) { m.info.openclCount = devices; };
}
// nullopt models a version that cannot be read; it is shown as "0.0.0" and judged red.
auto OS(std::optional<QString> version) {
    return [version](Machine& m) { m.osVersion = version; };
}
auto AppStore(bool installed) {
    return [installed](Machine& m) { m.appStore = installed; };
}
auto Model(const char* identifier) {
    // Converted to QString only when the reading is applied to the machine.
    return [identifier](Machine& m) { m.info.model = QString::fromUtf8(identifier); };
}

// The default machine's OS is not red, so this closing line is also absent from the full-run
// trace.
constexpr const char* kOSRedLine = "MainWindow.TestOS 2";
// Logged exactly when the identifier has no number after its family, including the empty model.
constexpr const char* kNoDigitLine = "MainWindow.CheckModell 2";

// clang-format off
const Reading kReadings[] = {
    // The clock only ever gives green or yellow.
    {"Cpu1800000000Hz",   Cpu(1800000000.0), kCPU, "Intel 1.8 GHz", Light::Yellow},
    {"Cpu1800000001Hz",   Cpu(1800000001.0), kCPU, "Intel 1.8 GHz", Light::Green},
    {"Cpu2400000000Hz",   Cpu(2400000000.0), kCPU, "Intel 2.4 GHz", Light::Green},
    {"CpuUnknownClock",   Cpu(0),            kCPU, "Intel 0.0 GHz", Light::Yellow},
    // Only the free space decides; the label shows total first.
    {"Disk20000000KBFree", Disk(500000000, 20000000), kHD, nullptr,      Light::Green},
    {"Disk19999999KBFree", Disk(500000000, 19999999), kHD, nullptr,      Light::Yellow},
    {"Disk10000000KBFree", Disk(500000000, 10000000), kHD, nullptr,      Light::Yellow},
    {"Disk9999999KBFree",  Disk(500000000, 9999999),  kHD, nullptr,      Light::Red},
    {"DiskLabel",          Disk(500000000, 120000000), kHD, "500/120 GB", Light::Green},
    {"DiskSmallButEmpty",  Disk(30000000, 25000000),  kHD, "30/25 GB",   Light::Green},
    // Up to 1200 MB the label counts MB, above that GB with one decimal.
    {"Ram1200MB", Ram(1200), kRAM, "1200 MB", Light::Red},
    {"Ram1201MB", Ram(1201), kRAM, "1.2 GB",  Light::Red},
    {"Ram1999MB", Ram(1999), kRAM, "2.0 GB",  Light::Red},
    {"Ram2000MB", Ram(2000), kRAM, "2.0 GB",  Light::Yellow},
    {"Ram2999MB", Ram(2999), kRAM, "2.9 GB",  Light::Yellow},
    {"Ram3000MB", Ram(3000), kRAM, "2.9 GB",  Light::Green},
    {"Ram4096MB", Ram(4096), kRAM, "4.0 GB",  Light::Green},
    // 256 MB alone gets the "at least" form.
    {"Vram59MB",  Vram(59),  kVRAM, "59 MB",          Light::Red},
    {"Vram60MB",  Vram(60),  kVRAM, "60 MB",          Light::Yellow},
    {"Vram239MB", Vram(239), kVRAM, "239 MB",         Light::Yellow},
    {"Vram240MB", Vram(240), kVRAM, "240 MB",         Light::Green},
    {"Vram256MB", Vram(256), kVRAM, "\u2265 256 MB",  Light::Green},
    {"Vram512MB", Vram(512), kVRAM, "512 MB",         Light::Green},
    // OpenCL is a recommendation: never red.
    {"OpenCLNoDevice",   OpenCL(0), kCL, "Nein", Light::Yellow},
    {"OpenCLOneDevice",  OpenCL(1), kCL, "Ja",   Light::Green},
    {"OpenCLTwoDevices", OpenCL(2), kCL, "Ja",   Light::Green},
    // The OS test writes its last line only for red.
    {"OS10_5_8",     OS(QStringLiteral("10.5.8")),  kOS, "10.5.8",  Light::Red,    kOSRedLine, true},
    {"OS10_6_5",     OS(QStringLiteral("10.6.5")),  kOS, "10.6.5",  Light::Yellow, kOSRedLine, false},
    {"OS10_6_6",     OS(QStringLiteral("10.6.6")),  kOS, "10.6.6",  Light::Green,  kOSRedLine, false},
    {"OS10_7_0",     OS(QStringLiteral("10.7.0")),  kOS, "10.7.0",  Light::Green,  kOSRedLine, false},
    {"OS10_10_3",    OS(QStringLiteral("10.10.3")), kOS, "10.10.3", Light::Green,  kOSRedLine, false},
    {"OS11_2_1",     OS(QStringLiteral("11.2.1")),  kOS, "11.2.1",  Light::Red,    kOSRedLine, true},
    {"OSUnreadable", OS(std::nullopt),              kOS, "0.0.0",   Light::Red,    kOSRedLine, true},
    {"AppStoreInstalled", AppStore(true),  kAppStore, "Installiert", Light::Green},
    {"AppStoreMissing",   AppStore(false), kAppStore, "Fehlt",       Light::Red},
    // Families compare whole and ignoring case; the number decides within a family.
    {"MacBook5_1",      Model("MacBook5,1"),      kModell, "MacBook5,1",      Light::Green,  kNoDigitLine, false},
    {"MacBook4_1",      Model("MacBook4,1"),      kModell, "MacBook4,1",      Light::Red,    kNoDigitLine, false},
    {"iMac7_1",         Model("iMac7,1"),         kModell, "iMac7,1",         Light::Green,  kNoDigitLine, false},
    {"iMac6_1",         Model("iMac6,1"),         kModell, "iMac6,1",         Light::Red,    kNoDigitLine, false},
    {"MacBookAir2_1",   Model("MacBookAir2,1"),   kModell, "MacBookAir2,1",   Light::Green,  kNoDigitLine, false},
    {"MacBookAir1_1",   Model("MacBookAir1,1"),   kModell, "MacBookAir1,1",   Light::Red,    kNoDigitLine, false},
    {"MacBookPro10_1",  Model("MacBookPro10,1"),  kModell, "MacBookPro10,1",  Light::Green,  kNoDigitLine, false},
    {"MacBookPro2_2",   Model("MacBookPro2,2"),   kModell, "MacBookPro2,2",   Light::Red,    kNoDigitLine, false},
    {"MacPro3_1",       Model("MacPro3,1"),       kModell, "MacPro3,1",       Light::Green,  kNoDigitLine, false},
    {"Xserve3_1",       Model("Xserve3,1"),       kModell, "Xserve3,1",       Light::Green,  kNoDigitLine, false},
    {"Xserve1_1",       Model("Xserve1,1"),       kModell, "Xserve1,1",       Light::Green,  kNoDigitLine, false},
    {"RackMac3_1",      Model("RackMac3,1"),      kModell, "RackMac3,1",      Light::Red,    kNoDigitLine, false},
    {"PowerMac7_3",     Model("PowerMac7,3"),     kModell, "PowerMac7,3",     Light::Yellow, kNoDigitLine, false},
    {"macmini3_1",      Model("macmini3,1"),      kModell, "macmini3,1",      Light::Green,  kNoDigitLine, false},
    {"MacMini2_1",      Model("MacMini2,1"),      kModell, "MacMini2,1",      Light::Red,    kNoDigitLine, false},
    {"MacBookProNoDigit", Model("MacBookPro"),    kModell, "MacBookPro",      Light::Red,    kNoDigitLine, true},
    {"iMacNoDigit",     Model("iMac"),            kModell, "iMac",            Light::Red,    kNoDigitLine, true},
    {"XserveNoDigit",   Model("Xserve"),          kModell, "Xserve",          Light::Green,  kNoDigitLine, true},
    {"NoModel",         Model(""),                kModell, "",                Light::Yellow, kNoDigitLine, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, ReadingTest, ::testing::ValuesIn(kReadings), apptest::ByName());

// The fake machine records the arguments of its last queries: the OpenCL device mask must be 4,
// and the volume asked for must be rb::MacRoot().
TEST_F(ReadinessFixture, OpenCLAsksForGpuDevicesAndDiskForTheBootVolume) {
    OpenMainWindow();
    EXPECT_EQ(machine.info.lastOpenCLMask, 4);
    EXPECT_EQ(machine.info.lastVolumePath, rb::MacRoot());
}

// ---- model identifier split ----

struct Split {
    const char* model;
    const char* type;
    // Number right after the family part; 0 when there is none, as for "Xserve".
    qint32 major;
    // Number after the last comma; 0 without a comma, as for "iMac7".
    qint32 minor;
};

class ModelSplitTest : public ReadinessFixture, public ::testing::WithParamInterface<Split> {};

// Splitting happens while the window opens, so the result is read back from the window's
// ModelType, ModelMajor and ModelMinor.
TEST_P(ModelSplitTest, SplitsIdentifier) {
    const Split& s = GetParam();
    machine.info.model = QString::fromUtf8(s.model);
    MainWindow* w = OpenMainWindow();
    EXPECT_EQ(w->ModelType, QString::fromUtf8(s.type));
    EXPECT_EQ(w->ModelMajor, s.major);
    EXPECT_EQ(w->ModelMinor, s.minor);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelSplitTest,
                         ::testing::Values(Split{"MacBookPro8,2", "MacBookPro", 8, 2},
                                           Split{"MacBookPro11,15", "MacBookPro", 11, 15},
                                           Split{"Mac1,2,3", "Mac", 1, 3},  // last comma wins
                                           Split{"iMac7", "iMac", 7, 0},
                                           Split{"Xserve", "Xserve", 0, 0}));

// The logged line is asserted present first. A missing "CheckModell 1" then gives indexOf -1, and
// the comparison fails instead of passing.
TEST_F(ReadinessFixture, ModelIsLoggedBeforeItIsSplit) {
    machine.info.model = QStringLiteral("iMac7,1");
    OpenMainWindow();
    const qsizetype logged = log.indexOf(QStringLiteral("Mac Modell: iMac7,1"));
    ASSERT_GE(logged, 0);
    EXPECT_LT(logged, log.indexOf(QStringLiteral("MainWindow.CheckModell 1")));
}

// ---- 64-bit mode ----

struct CpuFamilyCase {
    const char* name;
    // Family reported by the fake machine; nullopt makes the query fail.
    std::optional<quint32> family;
    // The processor's own answer, which decides only for families missing from the table.
    bool supports64;
    const char* text;
    Light light;
    // Whether an "Unknown CPU family: " line carrying the family in hex is expected.
    bool unknownLine;
};

void PrintTo(const CpuFamilyCase& c, std::ostream* os) {
    *os << c.name;
}

class Bit64Test : public ReadinessFixture, public ::testing::WithParamInterface<CpuFamilyCase> {};

// In every case "is64bit 1" is logged once and "is64bit 2" never. The unknown-family prefix is 20
// characters long, so mid(20) leaves the hex digits, which are parsed and compared with the family
// that was set.
TEST_P(Bit64Test, FamilyDecides) {
    const CpuFamilyCase& c = GetParam();
    machine.info.cpuFamily = c.family;
    machine.info.supports64 = c.supports64;
    MainWindow* w = OpenMainWindow();
    EXPECT_EQ(w->i64bit()->Text(), QString::fromUtf8(c.text));
    EXPECT_EQ(w->o64()->Image(), PictureOf(c.light));
    EXPECT_EQ(LogCount(QStringLiteral("MainWindow.is64bit 1")), 1);
    EXPECT_EQ(LogCount(QStringLiteral("MainWindow.is64bit 2")), 0);

    const QStringList unknown = LogStartingWith(QStringLiteral("Unknown CPU family: "));
    ASSERT_EQ(unknown.size(), c.unknownLine ? 1 : 0);
    if (c.unknownLine) {
        bool ok = false;
        const uint logged = unknown[0].mid(20).toUInt(&ok, 16);
        EXPECT_TRUE(ok) << unknown[0].toStdString();
        EXPECT_EQ(logged, *c.family);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Families, Bit64Test, ::testing::Values(
    // The table wins over what the processor says about itself.
    CpuFamilyCase{"Yonah",       0x73D67300u, true,  "Nein", Light::Red,   false},
    CpuFamilyCase{"Merom",       0x426F69EFu, false, "Ja",   Light::Green, false},
    CpuFamilyCase{"Penryn",      0x78EA4FBCu, false, "Ja",   Light::Green, false},
    CpuFamilyCase{"Nehalem",     0x6B5A4CD2u, false, "Ja",   Light::Green, false},
    CpuFamilyCase{"Westmere",    0x573B5EECu, false, "Ja",   Light::Green, false},
    CpuFamilyCase{"SandyBridge", 0x5490B78Cu, false, "Ja",   Light::Green, false},
    CpuFamilyCase{"IvyBridge",   0x1F65E835u, false, "Ja",   Light::Green, false},
    // Families the table does not know are logged and then asked directly.
    CpuFamilyCase{"Haswell64",   0x10B282DCu, true,  "Ja",   Light::Green, true},
    CpuFamilyCase{"Unknown32",   0u,          false, "Nein", Light::Red,   true},
    CpuFamilyCase{"HighBitSet",  0xF0000001u, true,  "Ja",   Light::Green, true},
    // A failed query is silent.
    CpuFamilyCase{"QueryFails",  std::nullopt, true, "Nein", Light::Red,   false}),
    apptest::ByName());
// clang-format on

// ---- a test that fails ----

struct Failure {
    const char* name;
    // Makes one machine query fail, so the test that uses it throws.
    std::function<void(Machine&)> arrange;
    const char* failingTest;  // its first line is written, its last not
    // Class name that the crash report's reason must end with, after a colon and two spaces.
    const char* exceptionClass;
    int rowsFilled;  // in kTestOrder
};

void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

class FailureTest : public ReadinessFixture, public ::testing::WithParamInterface<Failure> {};

// Rows before rowsFilled show a value and a bar; rows from the failing test on keep "?" and no
// image. With rowsFilled 2, only CPU and 64-bit are filled, because TestHD is third in kTestOrder.
TEST_P(FailureTest, LaterRowsStayOpenAndTheCrashPathRuns) {
    const Failure& f = GetParam();
    f.arrange(machine);
    MainWindow* w = OpenMainWindow();
    ASSERT_NE(w, nullptr);

    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const RowOf& row = kTestOrder[i];
        if (i < f.rowsFilled) {
            EXPECT_NE((w->*row.value)()->Text(), QStringLiteral("?"));
            EXPECT_NE((w->*row.bar)()->Image(), nullptr);
        } else {
            EXPECT_EQ((w->*row.value)()->Text(), QStringLiteral("?"));
            EXPECT_EQ((w->*row.bar)()->Image(), nullptr);
        }
    }

    // The failing test writes its opening line but not its closing one, and neither Test nor Open
    // finishes. The exception is logged once, after the failing test began.
    const QString first = QString::fromUtf8(f.failingTest) + QStringLiteral(" 1");
    const QString last = QString::fromUtf8(f.failingTest) + QStringLiteral(" 2");
    EXPECT_EQ(LogCount(first), 1);
    EXPECT_EQ(LogCount(last), 0);
    EXPECT_EQ(LogCount(QStringLiteral("MainWindow.Test 2")), 0);
    EXPECT_EQ(LogCount(QStringLiteral("MainWindow.Open 2")), 0);
    ASSERT_EQ(LogCount(QStringLiteral("App.UnhandledException")), 1)
        << log.join(u'\n').toStdString();
    EXPECT_LT(log.indexOf(first), log.indexOf(QStringLiteral("App.UnhandledException")));

    // The crash reporter shows the report; after "Continue" the program runs on.
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_TRUE(reports.reports[0].reason.endsWith(QStringLiteral(":  ") +
                                                   QString::fromUtf8(f.exceptionClass)))
        << reports.reports[0].reason.toStdString();
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(rb::Quitting());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tests, FailureTest, ::testing::Values(
    Failure{"UnreadableBootVolume", [](Machine& m) { m.info.volume = std::nullopt; },
            "MainWindow.TestHD", "IOException", 2},
    Failure{"NoOpenCLLayer", [](Machine& m) { m.info.openclCount = std::nullopt; },
            "MainWindow.TestCL", "NilObjectException", 5}),
    apptest::ByName());
// clang-format on

// ---- the whole run ----

TEST_F(ReadinessFixture, SuccessfulRunWritesTheTraceInOrder) {
    // On the default machine the trace has every opening and closing line except TestOS 2, is64bit
    // 2 and CheckModell 2. The model is logged between TestModell 1 and CheckModell 1.
    OpenMainWindow();
    const QStringList expected = {
        QStringLiteral("MainWindow.Open 1"),         QStringLiteral("MainWindow.Test 1"),
        QStringLiteral("MainWindow.TestCPU 1"),      QStringLiteral("MainWindow.TestCPU 2"),
        QStringLiteral("MainWindow.Test64 1"),       QStringLiteral("MainWindow.is64bit 1"),
        QStringLiteral("MainWindow.Test64 2"),       QStringLiteral("MainWindow.TestHD 1"),
        QStringLiteral("MainWindow.TestHD 2"),       QStringLiteral("MainWindow.TestRAM 1"),
        QStringLiteral("MainWindow.TestRAM 2"),      QStringLiteral("MainWindow.TestVRAM 1"),
        QStringLiteral("MainWindow.TestVRAM 2"),     QStringLiteral("MainWindow.TestCL 1"),
        QStringLiteral("MainWindow.TestCL 2"),       QStringLiteral("MainWindow.TestOS 1"),
        QStringLiteral("MainWindow.TestAppStore 1"), QStringLiteral("MainWindow.TestAppStore 2"),
        QStringLiteral("MainWindow.TestModell 1"),   QStringLiteral("Mac Modell: MacBookPro8,2"),
        QStringLiteral("MainWindow.CheckModell 1"),  QStringLiteral("MainWindow.TestModell 2"),
        QStringLiteral("MainWindow.Test 2"),         QStringLiteral("MainWindow.Open 2"),
    };
    // Comparing whole lists fails on any extra, missing or reordered line.
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(rb::Quitting());
}

}  // namespace
