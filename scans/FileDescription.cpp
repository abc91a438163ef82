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

template <size_t N>
bool AnyOf(const QString& text, const std::array<const char*, N>& phrases) {
    for (const char* phrase : phrases)
        if (Contains(text, phrase)) return true;
    return false;
}

}  // namespace

bool HoldsPowerPCWithoutIntel32(const QString& description) {
    if (Contains(description, "i386")) return false;
    return Contains(description, "ppc") || Contains(description, "powerpc");
}

Architectures ArchitecturesOf(const QString& description) {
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
