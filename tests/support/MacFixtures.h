#pragma once

// Builders of the Mac files the scans look at: minimal Mach-O executables that the `file` tool
// classifies like real ones, bundles around them, AppleDouble companions carrying Finder
// information, and names that a careless command line would misread. Everything is written
// below a folder the caller owns; nothing here runs a tool.

#include <plist/plist.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <vector>

namespace fixtures {

// Processor architectures as Mach-O headers name them; the ppc subtypes are 32-bit PowerPC.
enum class Arch { Ppc, Ppc7400, Ppc970, Ppc64, I386, X86_64 };

// Mach-O file types (mach_header.filetype).
enum class MachOType { Object = 1, Executable = 2, Bundle = 8, KextBundle = 11 };

// The name `file` uses for the architecture ("ppc", "ppc_7400", "x86_64", ...).
QString ArchName(Arch arch);

// A thin Mach-O file: one header, no load commands, padded to 64 bytes.
QByteArray ThinMachO(Arch arch, MachOType type);

// A universal (fat) file with one thin slice per architecture, in the given order, 4 KiB apart.
QByteArray UniversalMachO(const std::vector<Arch>& archs, MachOType type);

// Writes a universal file to `path`; slices from index `farFromSlice` on start beyond 8 MiB
// (the file is written with holes). False on an I/O failure.
bool WriteUniversal(const QString& path, const std::vector<Arch>& archs, MachOType type,
                    int farFromSlice);

// Creates the parent folders and writes `bytes` to `path`. False on an I/O failure.
bool WriteFile(const QString& path, const QByteArray& bytes);

// `dict` as property-list bytes, XML or binary; takes `dict` over and frees it.
QByteArray PlistBytes(plist_t dict, bool binary);

// An Info.plist: each pair becomes a string entry; XML unless `binary`.
QByteArray InfoPlist(const std::vector<std::pair<QString, QString>>& entries, bool binary = false);

// What MakeBundle writes; every part is optional so that broken bundles can be made too.
struct BundleContents {
    QString identifier;                    // CFBundleIdentifier; empty: the key is left out
    QString executableName;                // CFBundleExecutable; empty: the key is left out
    std::optional<QByteArray> executable;  // contents of Contents/MacOS/<executableName>
    bool binaryPlist = false;
    std::optional<QByteArray> rawInfoPlist;  // replaces the generated Info.plist when set
    bool noInfoPlist = false;
};

// Makes the bundle folder `path` (".app", ".kext", ".bundle") with Contents/Info.plist and the
// executable. False on an I/O failure.
bool MakeBundle(const QString& path, const BundleContents& bundle);

// The common case: a bundle whose executable is `code`, named after the bundle's base name
// ("main" when that name is no UTF-8: a property list cannot name it).
bool MakeBundle(const QString& path, const QString& identifier, const QByteArray& code);

// An AppleDouble file as Mac copies carry beside an item: only a Finder-information entry
// holding the four-character `type` and `creator`.
QByteArray AppleDouble(const char* type, const char* creator);

// Writes `path` as an ordinary file and "._<name>" beside it marking it as a classic
// application (type APPL). False on an I/O failure.
bool MakeClassicApplication(const QString& path);

// Sets the Finder information of `path` in the extended attribute user.com.apple.FinderInfo
// (type and creator, the rest zero). False when the file system refuses it.
bool SetFinderInfoAttribute(const QString& path, const char* type, const char* creator);

// A name or path given as its bytes, in the lossless text form the program uses for names on
// a volume (PathBytes.h). Every builder here takes paths in that form, so names that are no
// UTF-8 can be made: "Caf\xe9 PPC.app" as a volume copied from a Latin-1 machine holds it.
QString FromBytes(const QByteArray& bytes);

// Removes the contents of the folder `path` by their bytes (QDir cannot remove names that are
// no UTF-8); the folder itself stays.
void RemoveContents(const QString& path);

// A kernel extension at `kext` (judged by its own code `code`) with a plug-ins folder named
// `folderName` ("Plugins", or "PlugIns" as a case-sensitive copy spells it) that holds the
// kernel extensions `inner` (names), each with PowerPC code. False on an I/O failure.
bool MakeKextWithPlugIns(const QString& kext, const QByteArray& code, const QString& folderName,
                         const QStringList& inner);

// A kernel extension at `kext` holding a plain file named "Plugins" beside its Contents.
bool MakeKextWithPluginsFile(const QString& kext, const QByteArray& code);

// File names that a shell command line would misread or that hold the letters the `file`
// tool's verdicts look for: blanks, quotes, $(...), backticks, a newline, a leading dash,
// "Appc" (holds "ppc") and "i386".
QStringList HostileNames();

// ---- executables that are no code: links and scripts ----

// A symbolic link at `path` (parent folders made) whose target is `target` as it stands:
// relative to the link's folder, or absolute. False when it cannot be made.
bool MakeLink(const QString& path, const QByteArray& target);

// An executable script that names `interpreter` on its "#!" line through /usr/bin/env.
QByteArray Script(const QByteArray& interpreter);

// The head of a PEF container of classic PowerPC code, as a CFM application starts.
QByteArray PefExecutable();

// A bundle whose executable Contents/MacOS/<base name> is a link to `target`.
bool MakeLinkedBundle(const QString& path, const QString& identifier, const QByteArray& target);

}  // namespace fixtures
