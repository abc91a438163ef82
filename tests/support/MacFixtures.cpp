/*
 * Builds the Mac files the scans read: thin and universal Mach-O images, bundles around them,
 * AppleDouble companions, Finder attributes, links and scripts. Info gives each architecture's
 * header fields. ThinMachO turns them into a 64-byte slice, and FatHeader lists the slices with
 * their offsets and sizes. UniversalMachO lays the slices out in memory, while WriteUniversal
 * seeks to each offset on disk. Every path is turned into bytes by rb::EncodePath before a system
 * call, so names that are not UTF-8 survive. MakeParent or MakeFolders creates the folders a file
 * needs before it is written.
 */
#include "support/MacFixtures.h"

#include <fcntl.h>
#include <ftw.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/PathBytes.h"

namespace fixtures {

namespace {

// The two thin magic words are written in the slice's own byte order; FatHeader always writes the
// fat one big-endian.
constexpr quint32 kMagic32 = 0xfeedface;
constexpr quint32 kMagic64 = 0xfeedfacf;
constexpr quint32 kFatMagic = 0xcafebabe;
// Info ORs this bit into the CPU type of ppc64 and x86_64.
constexpr quint32 kAbi64 = 0x01000000;
// Slice i (counting from zero) starts at (i + 1) * 4096, so the first slice lies past the fat
// header and each slice has a page to itself; three architectures give offsets 4096, 8192 and
// 12288.
constexpr qint64 kSliceSpacing = 4096;
// WriteUniversal adds this to the offset of each far slice: slice 1 with farFromSlice 1 starts at
// 8388608 + 8192.
constexpr qint64 kFarOffset = 8 * 1024 * 1024;

// bigEndian picks the byte order of the thin header, and is64 picks its magic and whether the
// reserved word is written.
struct ArchInfo {
    quint32 cpuType;
    quint32 cpuSubtype;
    bool bigEndian;
    bool is64;
    const char* name;
};

// The switch returns for every Arch value, so the abort is reached only by a value outside the
// enum.
ArchInfo Info(Arch arch) {
    switch (arch) {
        case Arch::Ppc:
            return {18, 0, true, false, "ppc"};
        case Arch::Ppc7400:
            return {18, 10, true, false, "ppc_7400"};
        case Arch::Ppc970:
            return {18, 100, true, false, "ppc_970"};
        case Arch::Ppc64:
            return {18 | kAbi64, 0, true, true, "ppc64"};
        case Arch::I386:
            return {7, 3, false, false, "i386"};
        case Arch::X86_64:
            return {7 | kAbi64, 3, false, true, "x86_64"};
    }
    std::abort();
}

// Appends the four bytes of value in the chosen order; 0xcafebabe written big-endian gives ca fe
// ba be.
void Append32(QByteArray& out, quint32 value, bool bigEndian) {
    char bytes[4];
    if (bigEndian)
        qToBigEndian(value, bytes);
    else
        qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// archs and offsets must have the same length. Each entry is five big-endian words: CPU type,
// subtype, offset, size and alignment. Offsets are cut to 32 bits, which the largest far offset
// fits.
QByteArray FatHeader(const std::vector<Arch>& archs, const std::vector<qint64>& offsets) {
    QByteArray header;
    Append32(header, kFatMagic, true);
    Append32(header, static_cast<quint32>(archs.size()), true);
    for (size_t i = 0; i < archs.size(); ++i) {
        const ArchInfo info = Info(archs[i]);
        Append32(header, info.cpuType, true);
        Append32(header, info.cpuSubtype, true);
        Append32(header, static_cast<quint32>(offsets[i]), true);
        // The size comes from building an Executable slice, but every ThinMachO is 64 bytes
        // whatever its type, so it matches the slices actually written.
        Append32(header, static_cast<quint32>(ThinMachO(archs[i], MachOType::Executable).size()),
                 true);
        Append32(header, 12, true);  // 2^12 alignment
    }
    return header;
}

// Paths may hold names that are no UTF-8 (in the form of PathBytes.h): every folder and file
// is made from the path's bytes.
bool MakeFolders(const QString& path) {
    const QByteArray bytes = rb::EncodePath(path);
    // Makes each prefix that ends before a slash, then the whole path: "/a/b" makes "/a", then
    // "/a/b". The search starts at 1 so a leading slash never gives an empty prefix. EEXIST counts
    // as success; any other mkdir error stops the walk.
    for (qsizetype slash = bytes.indexOf('/', 1);; slash = bytes.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? bytes : bytes.left(slash);
        if (::mkdir(part.constData(), 0755) != 0 && errno != EEXIST) return false;
        if (slash < 0) return true;
    }
}

bool MakeParent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A path with no slash, or only a leading one, has no parent to make and counts as success.
    return slash <= 0 || MakeFolders(path.left(slash));
}

// The file at `path`, created or emptied, open for writing; -1 on failure.
int CreateFile(const QString& path) {
    // O_TRUNC empties an existing file, so a shorter rewrite leaves no old tail behind.
    return ::open(rb::EncodePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

QString ArchName(Arch arch) {
    return QString::fromLatin1(Info(arch).name);
}

// Every field is written in the architecture's byte order. The 32-bit header is 28 bytes and the
// 64-bit one 32 bytes; both are zero-padded to 64. The MachOType enum value becomes the filetype
// word.
QByteArray ThinMachO(Arch arch, MachOType type) {
    const ArchInfo info = Info(arch);
    QByteArray out;
    Append32(out, info.is64 ? kMagic64 : kMagic32, info.bigEndian);
    Append32(out, info.cpuType, info.bigEndian);
    Append32(out, info.cpuSubtype, info.bigEndian);
    Append32(out, static_cast<quint32>(type), info.bigEndian);
    Append32(out, 0, info.bigEndian);                 // ncmds
    Append32(out, 0, info.bigEndian);                 // sizeofcmds
    Append32(out, 0, info.bigEndian);                 // flags
    if (info.is64) Append32(out, 0, info.bigEndian);  // reserved
    out.resize(64, '\0');
    return out;
}

// Uses the same layout as WriteUniversal with no far slices; the resize pads with zeros up to each
// slice's offset. With an empty list, the result is just the 8-byte fat header.
QByteArray UniversalMachO(const std::vector<Arch>& archs, MachOType type) {
    std::vector<qint64> offsets;
    for (size_t i = 0; i < archs.size(); ++i)
        offsets.push_back(kSliceSpacing * static_cast<qint64>(i + 1));
    QByteArray out = FatHeader(archs, offsets);
    for (size_t i = 0; i < archs.size(); ++i) {
        out.resize(offsets[i], '\0');
        out += ThinMachO(archs[i], type);
    }
    return out;
}

// Each slice index is compared with farFromSlice: 0 moves every slice far, and a value at or above
// the count moves none. Seeking past the end leaves a hole instead of written zeros.
bool WriteUniversal(const QString& path, const std::vector<Arch>& archs, MachOType type,
                    int farFromSlice) {
    std::vector<qint64> offsets;
    for (size_t i = 0; i < archs.size(); ++i) {
        const qint64 step = kSliceSpacing * static_cast<qint64>(i + 1);
        offsets.push_back(static_cast<int>(i) >= farFromSlice ? kFarOffset + step : step);
    }
    if (!MakeParent(path)) return false;
    QFile file;
    const int fd = CreateFile(path);
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) return false;
    if (file.write(FatHeader(archs, offsets)) < 0) return false;
    for (size_t i = 0; i < archs.size(); ++i) {
        if (!file.seek(offsets[i])) return false;
        const QByteArray slice = ThinMachO(archs[i], type);
        if (file.write(slice) != slice.size()) return false;
    }
    return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    if (!MakeParent(path)) return false;
    QFile file;
    const int fd = CreateFile(path);
    if (fd < 0) return false;
    // If QFile does not take over the descriptor, it must be closed here.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return file.write(bytes) == bytes.size();
}

// Keys and values go in as UTF-8. PlistBytes frees the dictionary after serializing it.
QByteArray InfoPlist(const std::vector<std::pair<QString, QString>>& entries, bool binary) {
    plist_t dict = plist_new_dict();
    for (const auto& [key, value] : entries)
        plist_dict_set_item(dict, key.toUtf8().constData(),
                            plist_new_string(value.toUtf8().constData()));
    return PlistBytes(dict, binary);
}

// Takes ownership of dict and frees it in either format. The bytes are copied into the QByteArray
// before the library's buffer is released.
QByteArray PlistBytes(plist_t dict, bool binary) {
    char* out = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(dict, &out, &length);
    else
        plist_to_xml(dict, &out, &length);
    plist_free(dict);
    QByteArray bytes(out, static_cast<qsizetype>(length));
    std::free(out);
    return bytes;
}

// Steps run in order: Contents folder, Info.plist unless noInfoPlist, then the executable only
// when both its bytes and its name are set. rawInfoPlist wins over the generated entries, so
// identifier and binaryPlist are then ignored.
bool MakeBundle(const QString& path, const BundleContents& bundle) {
    if (!MakeFolders(path + QStringLiteral("/Contents"))) return false;
    if (!bundle.noInfoPlist) {
        QByteArray plist;
        if (bundle.rawInfoPlist) {
            plist = *bundle.rawInfoPlist;
        } else {
            std::vector<std::pair<QString, QString>> entries;
            if (!bundle.identifier.isEmpty())
                entries.emplace_back(QStringLiteral("CFBundleIdentifier"), bundle.identifier);
            if (!bundle.executableName.isEmpty())
                entries.emplace_back(QStringLiteral("CFBundleExecutable"), bundle.executableName);
            plist = InfoPlist(entries, bundle.binaryPlist);
        }
        if (!WriteFile(path + QStringLiteral("/Contents/Info.plist"), plist)) return false;
    }
    if (bundle.executable && !bundle.executableName.isEmpty())
        return WriteFile(path + QStringLiteral("/Contents/MacOS/") + bundle.executableName,
                         *bundle.executable);
    return true;
}

bool MakeBundle(const QString& path, const QString& identifier, const QByteArray& code) {
    BundleContents bundle;
    bundle.identifier = identifier;
    // The last path component without its final extension: "/x/Foo.app" gives "Foo". A name
    // starting with a dot, such as ".app", gives an empty name and so "main".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    bundle.executableName = name.left(name.lastIndexOf(QLatin1Char('.')));
    // A property list holds text: a name that is no UTF-8 cannot be named in it.
    if (rb::EncodePath(bundle.executableName) != bundle.executableName.toUtf8())
        bundle.executableName.clear();
    if (bundle.executableName.isEmpty()) bundle.executableName = QStringLiteral("main");
    bundle.executable = code;
    return MakeBundle(path, bundle);
}

QByteArray AppleDouble(const char* type, const char* creator) {
    constexpr quint32 kMagic = 0x00051607;
    constexpr quint32 kVersion = 0x00020000;
    constexpr quint32 kFinderInfoId = 9;
    constexpr quint32 kFinderInfoLength = 32;
    QByteArray out;
    Append32(out, kMagic, true);
    Append32(out, kVersion, true);
    out.append(16, '\0');           // filler
    out.append('\0').append('\1');  // one entry
    Append32(out, kFinderInfoId, true);
    // At this point the header is 4+4+16+2+4 = 30 bytes; adding the offset and length words gives
    // 38, which is exactly where the Finder information begins.
    Append32(out, static_cast<quint32>(out.size() + 8), true);  // the entry follows at once
    Append32(out, kFinderInfoLength, true);
    QByteArray info(kFinderInfoLength, '\0');
    // type and creator must each point at four readable bytes; the remaining 24 bytes stay zero.
    std::memcpy(info.data(), type, 4);
    std::memcpy(info.data() + 4, creator, 4);
    return out + info;
}

bool MakeClassicApplication(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The data file is written first, and the "._" companion only if that succeeds. With no slash,
    // slash is -1, so the companion goes beside a relative path.
    return WriteFile(path, QByteArray("\0\0\1\0classic code", 16)) &&
           WriteFile(path.left(slash + 1) + QStringLiteral("._") + path.mid(slash + 1),
                     AppleDouble("APPL", "ABCD"));
}

bool SetFinderInfoAttribute(const QString& path, const char* type, const char* creator) {
    // Same layout as the Finder entry in AppleDouble: type in bytes 0–3, creator in 4–7, the rest
    // zero.
    char info[32] = {};
    std::memcpy(info, type, 4);
    std::memcpy(info + 4, creator, 4);
    return setxattr(rb::EncodePath(path).constData(), "user.com.apple.FinderInfo", info,
                    sizeof info, 0) == 0;
}

void RemoveContents(const QString& path) {
    const QByteArray root = rb::EncodePath(path);
    ::nftw(
        root.constData(),
        [](const char* entry, const struct stat*, int, struct FTW* at) {
            // FTW_DEPTH visits children before their folder, so each folder is already empty when
            // it is removed. Level 0 is the root itself, which stays. FTW_PHYS removes links
            // rather than following them. Returning 0 keeps the walk going past failures.
            if (at->level > 0) ::remove(entry);
            return 0;
        },
        32, FTW_DEPTH | FTW_PHYS);
}

QString FromBytes(const QByteArray& bytes) {
    return rb::DecodePath(bytes);
}

namespace {

// Same derivation as the executable name in MakeBundle.
QString BaseName(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.left(name.lastIndexOf(QLatin1Char('.')));
}

}  // namespace

// Identifiers are "example." plus the base name. Each inner bundle gets a thin ppc KextBundle
// whatever `code` is, and the loop stops at the first failure.
bool MakeKextWithPlugIns(const QString& kext, const QByteArray& code, const QString& folderName,
                         const QStringList& inner) {
    if (!MakeBundle(kext, QStringLiteral("example.") + BaseName(kext), code)) return false;
    for (const QString& name : inner) {
        const QString path = kext + QLatin1Char('/') + folderName + QLatin1Char('/') + name;
        if (!MakeBundle(path, QStringLiteral("example.") + BaseName(path),
                        ThinMachO(Arch::Ppc, MachOType::KextBundle)))
            return false;
    }
    return true;
}

bool MakeKextWithPluginsFile(const QString& kext, const QByteArray& code) {
    return MakeBundle(kext, QStringLiteral("example.") + BaseName(kext), code) &&
           WriteFile(kext + QStringLiteral("/Plugins"), "not a folder");
}

QStringList HostileNames() {
    return {QStringLiteral("With Blanks"),
            QStringLiteral("Quote's \"double\""),
            QStringLiteral("$(touch kelvaro-injected)"),
            QStringLiteral("`touch kelvaro-injected`"),
            QStringLiteral("New\nLine"),
            QStringLiteral("-leading dash"),
            QStringLiteral("MyAppcleaner"),
            QStringLiteral("i386 Tools")};
}

bool MakeLink(const QString& path, const QByteArray& target) {
    return MakeParent(path) &&
           ::symlink(target.constData(), QFile::encodeName(path).constData()) == 0;
}

QByteArray Script(const QByteArray& interpreter) {
    // Script("python3") gives "#!/usr/bin/env python3\necho\n".
    return "#!/usr/bin/env " + interpreter + "\necho\n";
}

QByteArray PefExecutable() {
    // Twelve signature bytes, then a big-endian format word, then zero padding to 64 bytes.
    QByteArray out("Joy!peffpwpc", 12);
    Append32(out, 1, true);  // format version
    out.resize(64, '\0');
    return out;
}

bool MakeLinkedBundle(const QString& path, const QString& identifier, const QByteArray& target) {
    BundleContents bundle;
    bundle.identifier = identifier;
    // completeBaseName drops only the last suffix: "a.b.app" gives "a.b". executable stays unset,
    // so MakeBundle writes only the Info.plist and the link takes the executable's place.
    bundle.executableName = QFileInfo(path).completeBaseName();
    return MakeBundle(path, bundle) &&
           MakeLink(path + QStringLiteral("/Contents/MacOS/") + bundle.executableName, target);
}

}  // namespace fixtures
