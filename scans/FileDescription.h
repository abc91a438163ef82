#pragma once

#include <QString>
#include <QStringList>

// What the scans read from the `file` tool's description of one executable (its output with
// -b, so without the examined path). Mac OS X's wording and Debian's are both understood;
// searches ignore case, as every text search of the framework does. Only descriptions of code
// count (Mach-O, thin or universal, and PEF): a link, a script, text, data or an error message
// holds no code, whatever words its target, path or first line hold.
namespace scans {

// True when the description of code tells of PowerPC code ("ppc" or "powerpc") and not of
// 32-bit Intel code ("i386").
bool HoldsPowerPCWithoutIntel32(const QString& description);

// The architectures a description of code names; none for anything else.
struct Architectures {
    bool ppc64 = false;
    bool ppc = false;  // 32-bit PowerPC, any subtype
    bool i386 = false;
    bool x86_64 = false;

    friend bool operator==(const Architectures&, const Architectures&) = default;
};

Architectures ArchitecturesOf(const QString& description);

// The platform names of the flags that are set, in the order "PPC 64bit", "PPC 32bit",
// "Intel 32bit"; 64-bit Intel has no name.
QStringList PlatformNames(const Architectures& architectures);

}  // namespace scans
