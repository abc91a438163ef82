#include "scans/FileDescription.h"

#include <array>

namespace scans {

namespace {

// Each flag is set by any one of its phrases. Mac OS X's `file` names slices as
// "(for architecture ppc)" and thin files as "Mach-O bundle i386"; Debian's names thin files
// as "Mach-O ppc_7400 kext bundle" or "Mach-O 64-bit x86_64 bundle" and universal files as one
// line "[ppc:\012- Mach-O ppc bundle] [\012- i386:\012- ...]", where a slice too far into the
// file shows only as "[\012- i386]". Each 32-bit PowerPC phrase ends where "ppc64" would go
// on, so a ppc64-only file never counts as 32-bit PowerPC.
constexpr std::array kPpc64 = {
    "(for architecture ppc64)",
    "Mach-O ppc64",
    "[ppc64",
    "- ppc64",
};
constexpr std::array kPpc = {
    "(for architecture ppc)",
    "PowerPC PEF executable",
    "Mach-O ppc ",
    "Mach-O ppc_",
    "[ppc:",
    "[ppc]",
    "[ppc_",
    "- ppc:",
    "- ppc]",
    "- ppc_",
};
constexpr std::array kI386 = {
    "(for architecture i386)",
    "Mach-O bundle i386",
    "Mach-O object i386",
    "Mach-O i386",
    "[i386",
    "- i386",
};
constexpr std::array kX86_64 = {
    "(for architecture x86_64)",
    "Mach-O bundle x86_64",
    "Mach-O object x86_64",
    "Mach-O 64-bit kext bundle x86_64",
    "Mach-O 64-bit bundle x86_64",
    "Mach-O 64-bit x86_64",
    "[x86_64",
    "- x86_64",
};

bool Contains(const QString& text, const char* phrase) {
    return text.contains(QLatin1String(phrase), Qt::CaseInsensitive);
}

bool StartsWith(const QString& text, const char* phrase) {
    return text.startsWith(QLatin1String(phrase), Qt::CaseInsensitive);
}

// How a description of code begins: a Mach-O file, thin or universal, or a PEF container of
// classic PowerPC code. Everything else (a link, a script, text, data, the tool's error
// message) names words of the examined file's path, its link target or its first line, so
// that the words the verdicts look for may be anywhere in it.
constexpr std::array kCodeStarts = {"Mach-O", "header for PowerPC PEF executable"};
// Words the tool puts ahead of a description for the file's mode bits.
constexpr std::array kModeWords = {"setuid ", "setgid ", "sticky "};
constexpr const char* kSlice = "(for architecture ";

bool BeginsCode(QString text) {
    text = text.trimmed();
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const char* word : kModeWords) {
            if (StartsWith(text, word)) {
                text = text.mid(qstrlen(word));
                stripped = true;
            }
        }
    }
    for (const char* start : kCodeStarts)
        if (StartsWith(text, start)) return true;
    return false;
}

// `line` when it describes code, else empty. Mac OS X's tool prints one line for a thin file
// and for each slice of a universal one: "Mach-O ...", "(for architecture ppc):\tMach-O ...",
// each after "PATH: " or "PATH " when run without -b (such a path is taken to end at the
// first ": " or " (for architecture "; the program itself always runs the tool with -b).
QString CodeLine(QString line) {
    line = line.trimmed();
    if (line.startsWith(QLatin1Char('/'))) {
        const qsizetype slice = line.indexOf(QLatin1Char(' ') + QLatin1String(kSlice));
        qsizetype colon = line.indexOf(QLatin1String(": "));
        const qsizetype tab = line.indexOf(QLatin1String(":\t"));
        if (colon < 0 || (tab >= 0 && tab < colon)) colon = tab;
        if (slice >= 0 && (colon < 0 || slice < colon))
            line = line.mid(slice + 1);
        else if (colon >= 0)
            line = line.mid(colon + 2);
        else
            return {};
    }
    if (StartsWith(line, kSlice)) {
        const qsizetype end = line.indexOf(QLatin1String("):"));
        return end >= 0 && BeginsCode(line.mid(end + 2)) ? line : QString();
    }
    return BeginsCode(line) ? line : QString();
}

// The lines of `description` that describe code, joined; empty when there are none.
QString CodeOf(const QString& description) {
    QStringList code;
    for (const QString& line : description.split(QLatin1Char('\n'))) {
        const QString c = CodeLine(line);
        if (!c.isEmpty()) code << c;
    }
    return code.join(QLatin1Char('\n'));
}

template <size_t N>
bool AnyOf(const QString& text, const std::array<const char*, N>& phrases) {
    for (const char* phrase : phrases)
        if (Contains(text, phrase)) return true;
    return false;
}

}  // namespace

bool HoldsPowerPCWithoutIntel32(const QString& text) {
    const QString description = CodeOf(text);
    if (Contains(description, "i386")) return false;
    return Contains(description, "ppc") || Contains(description, "powerpc");
}

Architectures ArchitecturesOf(const QString& text) {
    const QString description = CodeOf(text);
    Architectures a;
    a.ppc64 = AnyOf(description, kPpc64);
    a.ppc = AnyOf(description, kPpc);
    a.i386 = AnyOf(description, kI386);
    a.x86_64 = AnyOf(description, kX86_64);
    return a;
}

QStringList PlatformNames(const Architectures& architectures) {
    QStringList names;
    if (architectures.ppc64) names << QStringLiteral("PPC 64bit");
    if (architectures.ppc) names << QStringLiteral("PPC 32bit");
    if (architectures.i386) names << QStringLiteral("Intel 32bit");
    return names;
}

}  // namespace scans
