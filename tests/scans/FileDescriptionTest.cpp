// The verdicts on one `file` description: raw texts in Mac OS X's wording and Debian's, then
// real runs of Debian's tool on generated executables.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "scans/FileDescription.h"
#include "support/MacFixtures.h"

namespace {

using fixtures::Arch;
using fixtures::MachOType;
using scans::Architectures;

// The flag sets the verdicts are compared with. Designated initializers must follow declaration
// order, so kBothPpc and kAll show that ppc64 is declared before ppc. Each flag not named is left
// unset.
constexpr Architectures kNone{};
constexpr Architectures kPpc{.ppc = true};
constexpr Architectures kPpc64{.ppc64 = true};
constexpr Architectures kI386{.i386 = true};
constexpr Architectures kX86_64{.x86_64 = true};
constexpr Architectures kPpcI386{.ppc = true, .i386 = true};
constexpr Architectures kPpcX86_64{.ppc = true, .x86_64 = true};
constexpr Architectures kPpc64X86_64{.ppc64 = true, .x86_64 = true};
constexpr Architectures kBothPpc{.ppc64 = true, .ppc = true};
constexpr Architectures kAll{.ppc64 = true, .ppc = true, .i386 = true, .x86_64 = true};

// Turns a flag set into words in the fixed order ppc64, ppc, i386, x86_64, so a failed EXPECT_EQ
// shows which flags differ without an operator== for Architectures. For example, kPpcI386 gives
// "ppc i386 " with its trailing space, and an empty set gives "none".
std::string Describe(const Architectures& a) {
    std::string s;
    if (a.ppc64) s += "ppc64 ";
    if (a.ppc) s += "ppc ";
    if (a.i386) s += "i386 ";
    if (a.x86_64) s += "x86_64 ";
    return s.empty() ? "none" : s;
}

// One raw description with the flags ArchitecturesOf should find and the answer
// HoldsPowerPCWithoutIntel32 should give.
struct Text {
    const char* description;
    Architectures architectures;
    // This is not derived from the flags: "Mach-O executable powerpc" expects no flags but true,
    // so the two functions are checked apart.
    bool powerPCWithoutIntel32;
};

// gtest uses this to show a parameter in failure messages, so a failing case prints its quoted
// text instead of raw bytes.
void PrintTo(const Text& t, std::ostream* os) {
    *os << '"' << t.description << '"';
}

class RawText : public ::testing::TestWithParam<Text> {};

// Both functions read the same QString, which is built from the UTF-8 literal; the Debian cases
// keep "\012" as four literal characters, not a newline.
TEST_P(RawText, FlagsAndApplicationVerdict) {
    const QString text = QString::fromUtf8(GetParam().description);
    EXPECT_EQ(Describe(scans::ArchitecturesOf(text)), Describe(GetParam().architectures));
    EXPECT_EQ(scans::HoldsPowerPCWithoutIntel32(text), GetParam().powerPCWithoutIntel32);
}

// Mac OS X prints the path, then one line per slice.
INSTANTIATE_TEST_SUITE_P(
    MacOSX, RawText,
    ::testing::Values(
        Text{"/L/E/A.kext/Contents/MacOS/A: Mach-O universal binary with 2 architectures\n"
             "/L/E/A.kext/Contents/MacOS/A (for architecture ppc):\tMach-O object ppc\n"
             "/L/E/A.kext/Contents/MacOS/A (for architecture i386):\tMach-O object i386\n",
             kPpcI386, false},
        Text{"/L/E/B.kext/Contents/MacOS/B (for architecture ppc64):\tMach-O 64-bit object ppc64\n",
             kPpc64, true},
        Text{"/L/E/C.bundle/Contents/MacOS/C: Mach-O bundle i386\n", kI386, false},
        Text{"/L/E/D.bundle/Contents/MacOS/D: Mach-O object x86_64\n", kX86_64, false},
        Text{"/L/E/E.kext/Contents/MacOS/E: Mach-O 64-bit kext bundle x86_64\n", kX86_64, false},
        Text{"/L/E/F.bundle/Contents/MacOS/F: Mach-O 64-bit bundle x86_64\n", kX86_64, false},
        Text{"/L/E/G.bundle/Contents/MacOS/G: Mach-O bundle x86_64\n", kX86_64, false},
        Text{"/A/G.app/Contents/MacOS/G (for architecture PPC):\tMach-O executable ppc\n"
             "/A/G.app/Contents/MacOS/G (for architecture X86_64):\tMach-O 64-bit executable\n",
             kPpcX86_64, true},
        Text{"/A/H.app/Contents/MacOS/H: Mach-O executable powerpc\n", kNone, true},
        Text{"/A/H.app/Contents/MacOS/H: data\n", kNone, false}));

// Debian's file 5.44 with -b: thin files, then universal ones on one line with literal "\012".
INSTANTIATE_TEST_SUITE_P(
    Debian, RawText,
    ::testing::Values(
        Text{"Mach-O ppc kext bundle", kPpc, true},
        Text{"Mach-O ppc_7400 bundle, flags:<NOUNDEFS|DYLDLINK|TWOLEVEL>", kPpc, true},
        Text{"Mach-O ppc_970 executable", kPpc, true},
        Text{"Mach-O ppc64 kext bundle", kPpc64, true},
        Text{"Mach-O ppc64_970 executable", kPpc64, true}, Text{"Mach-O i386 bundle", kI386, false},
        Text{"Mach-O 64-bit x86_64 kext bundle, flags:<NOUNDEFS>", kX86_64, false},
        Text{"Mach-O 64-bit x86_64_haswell subarchitecture=8 bundle", kX86_64, false},
        Text{
            R"(Mach-O universal binary with 2 architectures: [ppc:\012- Mach-O ppc bundle] [\012- i386:\012- Mach-O i386 bundle])",
            kPpcI386, false},
        Text{
            R"(Mach-O universal binary with 2 architectures: [ppc64:\012- Mach-O ppc64 kext bundle] [\012- x86_64:\012- Mach-O 64-bit x86_64 kext bundle])",
            kPpc64X86_64, true},
        Text{
            R"(Mach-O universal binary with 2 architectures: [ppc_7400:\012- Mach-O ppc_7400 executable] [\012- ppc64:\012- Mach-O ppc64 executable])",
            kBothPpc, true},
        // Slices too far into the file are named without a description.
        Text{R"(Mach-O universal binary with 2 architectures: [ppc] [\012- i386])", kPpcI386,
             false},
        Text{R"(Mach-O universal binary with 2 architectures: [ppc64] [\012- x86_64])",
             kPpc64X86_64, true},
        Text{R"(Mach-O universal binary with 2 architectures: [ppc_970] [\012- ppc64])", kBothPpc,
             true},
        Text{
            R"(Mach-O universal binary with 2 architectures: [i386:\012- Mach-O i386 bundle] [\012- ppc])",
            kPpcI386, false},
        Text{
            R"(Mach-O universal binary with 4 architectures: [ppc:\012- Mach-O ppc bundle] [\012- ppc64:\012- Mach-O ppc64 bundle] [\012- i386:\012- Mach-O i386 bundle] [\012- x86_64:\012- Mach-O 64-bit x86_64 bundle])",
            kAll, false},
        Text{"cannot open `/A/x' (No such file or directory)", kNone, false},
        Text{"", kNone, false}));

// Only descriptions of code are read: what the tool says of a link, a script, text, data or
// an error names the link's target, the interpreter or the path, whose words prove nothing.
// Inside a description of code the words keep their meaning, and a path in front of Mac OS X's
// lines does not count either.
INSTANTIATE_TEST_SUITE_P(
    OnlyCode, RawText,
    ::testing::Values(
        Text{"symbolic link to AppCleaner-bin", kNone, false},
        Text{"broken symbolic link to /Applications/PowerPC i386", kNone, false},
        Text{"symbolic link to build - x86_64/Bin", kNone, false},
        Text{"symbolic link to x: Mach-O executable ppc", kNone, false},
        Text{"a snappcast script, ASCII text executable", kNone, false},
        Text{"setuid a /usr/local/bin/ppc-run script, ASCII text executable", kNone, false},
        Text{"cannot open `/Applications/Appcleaner.app/Contents/MacOS/Appcleaner' "
             "(No such file or directory)",
             kNone, false},
        Text{"cannot open `/L/E/Mach-O (for architecture ppc)' (Permission denied)", kNone, false},
        Text{"ASCII text", kNone, false}, Text{"data", kNone, false},
        Text{"/A/Appcleaner.app/Contents/MacOS/Appcleaner: symbolic link to ppc", kNone, false},
        // Code.
        Text{"header for PowerPC PEF executable", kPpc, true},
        Text{"setuid Mach-O ppc executable", kPpc, true},
        Text{"/L/E/Appcleaner.bundle/Contents/MacOS/Appcleaner: Mach-O 64-bit bundle x86_64\n",
             kX86_64, false},
        Text{"/L/E/build - x86_64.kext/Contents/MacOS/x86_64 (for architecture ppc):\t"
             "Mach-O object ppc\n",
             kPpc, true},
        Text{"/L/E/i386.kext/Contents/MacOS/i386 (for architecture ppc64):\tMach-O 64-bit "
             "object ppc64\n",
             kPpc64, true},
        Text{"Mach-O universal binary with 2 architectures\n"
             " (for architecture ppc):\tMach-O executable ppc\n"
             " (for architecture x86_64):\tMach-O 64-bit executable x86_64\n",
             kPpcX86_64, true}));

// PlatformNames yields names in the order ppc64, ppc, i386 and none for x86_64. kAll therefore
// gives three names, and kX86_64 alone gives an empty list. Joining with ", " is left to the
// caller.
TEST(PlatformNames, InTheFixedOrderJoinedByTheCaller) {
    EXPECT_EQ(scans::PlatformNames(kAll),
              QStringList({QStringLiteral("PPC 64bit"), QStringLiteral("PPC 32bit"),
                           QStringLiteral("Intel 32bit")}));
    EXPECT_EQ(scans::PlatformNames(kPpcI386).join(QStringLiteral(", ")),
              QStringLiteral("PPC 32bit, Intel 32bit"));
    EXPECT_EQ(scans::PlatformNames(kPpc64), QStringList{QStringLiteral("PPC 64bit")});
    EXPECT_TRUE(scans::PlatformNames(kX86_64).isEmpty());
}

// ---- Debian's tool on generated executables ----

QString RunFile(const QString& path) {
    // The tool runs by argument vector, not through a shell. -b drops the "path: " prefix, and
    // "--" ends option parsing so a path beginning with '-' is read as a file.
    QProcess p;
    p.start(QStringLiteral("file"), {QStringLiteral("-b"), QStringLiteral("--"), path});
    // A run that takes over 10 s, or never starts, yields an empty string. The callers then see no
    // "Mach-O" prefix and fail, or count it as describing nothing.
    if (!p.waitForFinished(10000)) return {};
    // Standard output is read as Latin-1, so every byte maps to one character whatever the locale.
    return QString::fromLatin1(p.readAllStandardOutput());
}

// One generated file, the verdict its real description should give, and how its slices are laid
// out.
struct Executable {
    const char* name;
    // Two or more entries write a universal file with one slice per entry, in this order.
    std::vector<Arch> archs;  // one: a thin file
    MachOType type;
    Architectures architectures;
    // The default of 99 is higher than any slice count used here, so every slice lies near unless
    // a case sets a smaller index.
    int farFromSlice = 99;  // slices from this index on lie beyond what `file` describes
};

// The same printing as for Text: failure messages name the case rather than dumping its vector.
void PrintTo(const Executable& e, std::ostream* os) {
    *os << e.name;
}

class RealTool : public ::testing::TestWithParam<Executable> {
  protected:
    // A missing `file` on the PATH skips each case instead of failing, since RunFile would get no
    // output.
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("file")).isEmpty())
            GTEST_SKIP() << "the file tool is not installed";
    }
};

// The file is written, described by the real tool, and the description is checked just as the raw
// texts are.
TEST_P(RealTool, ReadsWhatTheExecutableHolds) {
    const Executable& e = GetParam();
    // The directory and the file "x" inside it are removed when dir goes out of scope at the end
    // of each case.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x"));
    // One architecture writes a thin Mach-O. More write a universal file, and farFromSlice moves
    // slices past the part `file` describes, as in the raw "[\012- i386]" texts.
    if (e.archs.size() == 1)
        ASSERT_TRUE(fixtures::WriteFile(path, fixtures::ThinMachO(e.archs.front(), e.type)));
    else
        ASSERT_TRUE(fixtures::WriteUniversal(path, e.archs, e.type, e.farFromSlice));
    const QString description = RunFile(path);
    // Anything but a Mach-O description (an empty result after a timeout, "data") stops the case
    // here, so the verdicts below are never judged on a failed run.
    ASSERT_TRUE(description.startsWith(QLatin1String("Mach-O"))) << description.toStdString();
    EXPECT_EQ(Describe(scans::ArchitecturesOf(description)), Describe(e.architectures))
        << description.toStdString();
    // The expected verdict needs a PowerPC slice and no i386 slice; x86_64 plays no part. For
    // example, fat_ppc_x86_64_app gives true, fat_ppc_i386_app false and thin_x86_64_app false.
    const bool expectListed =
        (e.architectures.ppc || e.architectures.ppc64) && !e.architectures.i386;
    EXPECT_EQ(scans::HoldsPowerPCWithoutIntel32(description), expectListed)
        << description.toStdString();
}

// The last argument names each case after its `name` field, so every name must be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Debian, RealTool,
    ::testing::Values(
        Executable{"thin_ppc_app", {Arch::Ppc}, MachOType::Executable, kPpc},
        Executable{"thin_ppc7400_kext", {Arch::Ppc7400}, MachOType::KextBundle, kPpc},
        Executable{"thin_ppc970_bundle", {Arch::Ppc970}, MachOType::Bundle, kPpc},
        Executable{"thin_ppc64_app", {Arch::Ppc64}, MachOType::Executable, kPpc64},
        Executable{"thin_ppc64_kext", {Arch::Ppc64}, MachOType::KextBundle, kPpc64},
        Executable{"thin_i386_bundle", {Arch::I386}, MachOType::Bundle, kI386},
        Executable{"thin_i386_kext", {Arch::I386}, MachOType::KextBundle, kI386},
        Executable{"thin_x86_64_app", {Arch::X86_64}, MachOType::Executable, kX86_64},
        Executable{"thin_x86_64_kext", {Arch::X86_64}, MachOType::KextBundle, kX86_64},
        Executable{"thin_x86_64_bundle", {Arch::X86_64}, MachOType::Bundle, kX86_64},
        Executable{"fat_ppc_i386_app", {Arch::Ppc, Arch::I386}, MachOType::Executable, kPpcI386},
        Executable{
            "fat_ppc_x86_64_app", {Arch::Ppc, Arch::X86_64}, MachOType::Executable, kPpcX86_64},
        Executable{"fat_ppc64_x86_64_app",
                   {Arch::Ppc64, Arch::X86_64},
                   MachOType::Executable,
                   kPpc64X86_64},
        Executable{"fat_ppc_i386_kext", {Arch::Ppc, Arch::I386}, MachOType::KextBundle, kPpcI386},
        Executable{"fat_ppc64_x86_64_kext",
                   {Arch::Ppc64, Arch::X86_64},
                   MachOType::KextBundle,
                   kPpc64X86_64},
        Executable{
            "fat_ppc7400_ppc64_bundle", {Arch::Ppc7400, Arch::Ppc64}, MachOType::Bundle, kBothPpc},
        Executable{"fat_i386_x86_64_bundle",
                   {Arch::I386, Arch::X86_64},
                   MachOType::Bundle,
                   {.i386 = true, .x86_64 = true}},
        Executable{"fat_four_kext",
                   {Arch::Ppc, Arch::Ppc64, Arch::I386, Arch::X86_64},
                   MachOType::KextBundle,
                   kAll},
        Executable{"fat_far_i386_app", {Arch::Ppc, Arch::I386}, MachOType::Executable, kPpcI386, 1},
        Executable{"fat_far_ppc64_x86_64_kext",
                   {Arch::Ppc64, Arch::X86_64},
                   MachOType::KextBundle,
                   kPpc64X86_64,
                   0},
        Executable{"fat_far_x86_64_behind_ppc_bundle",
                   {Arch::Ppc, Arch::X86_64},
                   MachOType::Bundle,
                   kPpcX86_64,
                   1}),
    [](const auto& param) { return std::string(param.param.name); });

// Debian's tool on what holds no Mach-O code, under names that hold the verdicts' words.
TEST(RealToolOnOtherFiles, OnlyCodeCounts) {
    // Same skip as RealTool::SetUp, because this test is not part of that fixture.
    if (QStandardPaths::findExecutable(QStringLiteral("file")).isEmpty())
        GTEST_SKIP() << "the file tool is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each case name becomes a file in the temporary directory.
    const auto path = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    // A real x86_64 executable, so that "link" leads to code while its description, "symbolic link
    // to AppCleaner-bin", holds "ppc" only inside the name.
    ASSERT_TRUE(fixtures::WriteFile(path("AppCleaner-bin"),
                                    fixtures::ThinMachO(Arch::X86_64, MachOType::Executable)));
    ASSERT_TRUE(fixtures::MakeLink(path("link"), "AppCleaner-bin"));
    // The target is never created, so the tool describes a broken link whose target name contains
    // "ppc".
    ASSERT_TRUE(fixtures::MakeLink(path("dangling"), "ppc-gone"));
    // A script whose words hold "ppc" inside "snappcast"; its description names no code.
    ASSERT_TRUE(fixtures::WriteFile(path("script"), fixtures::Script("snappcast")));
    ASSERT_TRUE(fixtures::WriteFile(path("pef"), fixtures::PefExecutable()));
    // "gone ppc" is never created, so the tool answers "cannot open ..." with "ppc" in the path,
    // which must count for nothing.
    const struct {
        const char* name;
        Architectures architectures;
        bool powerPCWithoutIntel32;
    } cases[] = {
        {"AppCleaner-bin", kX86_64, false}, {"link", kNone, false}, {"dangling", kNone, false},
        {"script", kNone, false},           {"pef", kPpc, true},    {"gone ppc", kNone, false},
    };
    // The link is expected to be described as a link (no flags), not by the x86_64 code it points
    // to; the real tool runs without -L.
    for (const auto& c : cases) {
        const QString description = RunFile(path(c.name));
        EXPECT_EQ(Describe(scans::ArchitecturesOf(description)), Describe(c.architectures))
            << c.name << ": " << description.toStdString();
        EXPECT_EQ(scans::HoldsPowerPCWithoutIntel32(description), c.powerPCWithoutIntel32)
            << c.name << ": " << description.toStdString();
    }
}

}  // namespace
