/*
 * Answers system-information questions on Linux by reading text files under a root folder, root_
 * joined with paths such as proc/cpuinfo or sys/class/drm, and by calling libc (uname, sysconf,
 * statvfs, getpwuid_r, getrusage, getifaddrs). pid_ chooses the process whose proc entry is read,
 * with 0 meaning the running process; some answers exist only for that process. The file parsers
 * in the anonymous namespace are plain byte scanners. Reads are capped at kMaxRead, and a missing
 * file reads as empty, so most answers fall back to another source or to 0. StartOpenCLDeviceCount
 * and OpenCLDeviceCount share openCL_, so a query started early is collected later.
 */
#include "platform/os/LinuxSystemInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/RegularFile.h"
#include "platform/base/Runtime.h"
#include "platform/base/Services.h"
#include "platform/os/CpuFamily.h"
#include "platform/os/OpenCLDeviceQuery.h"

namespace rb {

namespace {

// The files we read are a few lines long; /proc/cpuinfo names the first processor first.
constexpr qint64 kMaxRead = 64 * 1024;

// The value of `key` in the first "key : value" line of /proc/cpuinfo or /proc/meminfo.
QByteArray FieldValue(const QByteArray& text, const QByteArray& key) {
    // Only the text before the first colon is trimmed and compared, so "model name\t: X" matches
    // "model name". The first such line wins; the result is empty when no line matches. For
    // example, "MemTotal:   24682192 kB" yields "24682192 kB".
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == key) return line.mid(colon + 1).trimmed();
    }
    return {};
}

// A NaN fails the comparison too, so it also becomes 0.
double PositiveOrZero(double v) {
    return v > 0 ? v : 0;
}

// The value of `key` in an os-release style file: KEY=value, KEY="value" or KEY='value'.
QString EnvFileValue(const QByteArray& text, const QByteArray& key) {
    // The first line starting with KEY= decides, even when its value is empty. Single quotes are
    // only stripped. Double quotes also drop each backslash and keep the character after it, so
    // PRETTY_HOSTNAME="a \"b\"" gives a "b". A value quoted at one end only is kept as written.
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith(key + '=')) continue;
        QByteArray value = line.mid(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            const bool escapes = value.front() == '"';
            value = value.mid(1, value.size() - 2);
            if (escapes) {
                QByteArray plain;
                for (qsizetype i = 0; i < value.size(); ++i) {
                    // The length check keeps a lone trailing backslash instead of reading past the
                    // end.
                    if (value[i] == '\\' && i + 1 < value.size()) ++i;
                    plain += value[i];
                }
                value = plain;
            }
        }
        return QString::fromUtf8(value);
    }
    return {};
}

// "VmRSS:     1234 kB" -> bytes.
double KilobytesField(const QByteArray& status, const QByteArray& key) {
    // Returns -1 for a missing key, so callers can tell it from a real 0. "1234 kB" gives 1234 *
    // 1024 = 1263616; text that is not a number gives 0.
    const QByteArray value = FieldValue(status, key);
    if (value.isEmpty()) return -1;
    return value.split(' ').value(0).toDouble() * 1024;
}

QString Utsname(bool release) {
    struct utsname name {};
    if (uname(&name) != 0) return {};
    return QString::fromUtf8(release ? name.release : name.sysname);
}

// "memory12" for the prefix "memory": the prefix, then decimal digits only. (Plain code rather
// than a regular expression: the start path then never loads the expression engine.)
bool IsNumbered(const QString& name, QStringView prefix) {
    // At least one digit must follow the prefix: "memory" and "memory1a" fail, while "memory0"
    // passes.
    if (!name.startsWith(prefix) || name.size() == prefix.size()) return false;
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The clock in a processor's model name, "... CPU @ 2.40GHz": after an "@", blanks, digits
// with at most one decimal point between digits, blanks and "GHz". 0 when there is none.
double NominalGHz(const QByteArray& modelName) {
    const auto digits = [&modelName](qsizetype i) {
        while (i < modelName.size() && modelName[i] >= '0' && modelName[i] <= '9') ++i;
        return i;
    };
    const auto blanks = [&modelName](qsizetype i) {
        while (i < modelName.size() && (modelName[i] == ' ' || modelName[i] == '\t')) ++i;
        return i;
    };
    // Each "@" is tried in turn. In "Xeon CPU @ 2.40GHz" the blanks are skipped, "2" is read, then
    // ".40" because digits follow the point, then "GHz" matches, giving 2.40. "@ 2.GHz" leaves end
    // on the dot, so "GHz" does not follow and that "@" is passed over.
    for (qsizetype at = modelName.indexOf('@'); at >= 0; at = modelName.indexOf('@', at + 1)) {
        const qsizetype begin = blanks(at + 1);
        qsizetype end = digits(begin);
        if (end == begin) continue;
        if (end + 1 < modelName.size() && modelName[end] == '.' && digits(end + 1) > end + 1)
            end = digits(end + 1);
        if (modelName.mid(blanks(end), 3) == "GHz")
            return modelName.mid(begin, end - begin).toDouble();
    }
    return 0;
}

// Pages present in all zones of /proc/zoneinfo; offlining a memory block takes its pages out.
double PresentBytes(const QByteArray& zoneinfo) {
    // Each zone has its own "present N" line, and the sum is in pages. For example, 6291456 pages
    // * 4096 bytes = 24 GiB.
    double pages = 0;
    for (const QByteArray& line : zoneinfo.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith("present ")) pages += t.mid(8).trimmed().toDouble();
    }
    return pages * double(sysconf(_SC_PAGESIZE));
}

}  // namespace

LinuxSystemInfo::LinuxSystemInfo(QString systemRoot, QString openCLHelper, qint64 pid)
    : root_(std::move(systemRoot)), pid_(pid), openCLHelper_(std::move(openCLHelper)) {}

LinuxSystemInfo::~LinuxSystemInfo() = default;

// Yields relative paths such as proc/self/status or proc/1234/status; Read joins them to root_.
QString LinuxSystemInfo::ProcessFile(const char* name) const {
    const QString process = pid_ == 0 ? QStringLiteral("self") : QString::number(pid_);
    return QStringLiteral("proc/%1/%2").arg(process, QLatin1String(name));
}

QString LinuxSystemInfo::PathOf(const QString& relative) const {
    return QDir(root_).filePath(relative);
}

// Opening failures and empty files both give an empty array, and anything past kMaxRead is cut
// off.
QByteArray LinuxSystemInfo::Read(const QString& relative) const {
    QFile file(PathOf(relative));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(kMaxRead);
}

QString LinuxSystemInfo::ModelIdentifier() {
    return QString::fromUtf8(Read(QStringLiteral("sys/class/dmi/id/product_name")).trimmed());
}

// The order is the nominal clock from the model name, then the cpufreq files in kHz (2400000 gives
// 2.4e9), then the current "cpu MHz" (2394.5 gives 2.3945e9). The result is 0 when none of them is
// positive.
double LinuxSystemInfo::CpuSpeedHz() {
    const QByteArray cpuinfo = Read(QStringLiteral("proc/cpuinfo"));
    const double nominalGHz = NominalGHz(FieldValue(cpuinfo, "model name"));
    if (nominalGHz > 0) return nominalGHz * 1e9;

    for (const char* name : {"base_frequency", "cpuinfo_max_freq"}) {
        const QString file =
            QStringLiteral("sys/devices/system/cpu/cpu0/cpufreq/") + QLatin1String(name);
        const double kHz = Read(file).trimmed().toDouble();
        if (kHz > 0) return kHz * 1e3;
    }
    return PositiveOrZero(FieldValue(cpuinfo, "cpu MHz").toDouble() * 1e6);
}

double LinuxSystemInfo::PhysicalRamBytes() {
    // MemTotal leaves out what the firmware and the kernel keep; the memory blocks add up to
    // what is installed.
    const QString memory = QStringLiteral("sys/devices/system/memory");
    bool ok = false;
    // block_size_bytes is hexadecimal: "8000000" is 134217728 bytes, or 128 MiB.
    const qint64 blockSize =
        Read(memory + QStringLiteral("/block_size_bytes")).trimmed().toLongLong(&ok, 16);
    if (ok && blockSize > 0) {
        // Only counted: sorting two hundred names took longer than reading them.
        QStringList blocks =
            QDir(PathOf(memory)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        blocks.removeIf([](const QString& name) { return !IsNumbered(name, u"memory"); });
        // More pages present than all blocks but one can hold: every block is online, and the
        // two hundred or so per-block files need not be read.
        const double present = PresentBytes(Read(QStringLiteral("proc/zoneinfo")));
        // With 192 blocks of 128 MiB, present memory above 191 * 128 MiB = 23.875 GiB means every
        // block is online, so 192 * 128 MiB = 24 GiB is returned. An empty block list skips this
        // check.
        if (!blocks.isEmpty() && present > double(blocks.size() - 1) * double(blockSize))
            return double(blocks.size()) * double(blockSize);
        qint64 online = 0;
        for (const QString& block : blocks) {
            const QString dir = memory + QLatin1Char('/') + block;
            // A block counts when either file says it is online; a block whose files cannot be
            // read counts as offline.
            if (Read(dir + QStringLiteral("/online")).trimmed() == "1" ||
                Read(dir + QStringLiteral("/state")).trimmed() == "online")
                ++online;
        }
        // When no block is online, or the block size was unreadable, MemTotal is used instead.
        if (online > 0) return double(online) * double(blockSize);
    }
    // "MemTotal:       24682192 kB"
    const QByteArray total = FieldValue(Read(QStringLiteral("proc/meminfo")), "MemTotal");
    return PositiveOrZero(total.split(' ').value(0).toDouble() * 1024);
}

qint64 LinuxSystemInfo::VideoRamBytes() {
    const QString drm = QStringLiteral("sys/class/drm");
    qint64 largest = 0;
    // Connector folders such as card0-DP-1 fail IsNumbered. An unreadable size counts as 0, and
    // the largest single card is returned, not the sum.
    for (const QString& card : QDir(PathOf(drm)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!IsNumbered(card, u"card")) continue;
        const QString file =
            drm + QLatin1Char('/') + card + QStringLiteral("/device/mem_info_vram_total");
        largest = std::max(largest, Read(file).trimmed().toLongLong());
    }
    return largest;
}

std::optional<quint32> LinuxSystemInfo::CpuFamily() {
    return HostCpuFamily();
}

bool LinuxSystemInfo::CpuSupports64Bit() {
    return HostCpuSupports64Bit();
}

QString LinuxSystemInfo::OpenCLHelper() const {
    // An explicit helper path wins. Otherwise OpenCLDevices is looked for beside the executable,
    // which comes from Services or else from the target of /proc/self/exe. That link is read
    // directly, not under root_.
    if (!openCLHelper_.isEmpty()) return openCLHelper_;
    // Also asked before the application object exists, so not through Qt's idea of it.
    const QString& installed = CurrentServices().executablePath;
    const QString exe =
        installed.isEmpty() ? QFile::symLinkTarget(QStringLiteral("/proc/self/exe")) : installed;
    return QFileInfo(exe).dir().filePath(QStringLiteral("OpenCLDevices"));
}

void LinuxSystemInfo::StartOpenCLDeviceCount(qint64 typeMask) {
    // Only the first call creates a query; later calls keep it even when they ask for a different
    // mask.
    if (!openCL_) openCL_ = std::make_unique<OpenCLDeviceQuery>(OpenCLHelper(), typeMask);
}

std::optional<int> LinuxSystemInfo::OpenCLDeviceCount(qint64 typeMask) {
    // std::exchange empties openCL_, so a started query answers once. A different mask builds and
    // counts a fresh query here and leaves the started one in place.
    if (openCL_ && openCL_->TypeMask() == typeMask) return std::exchange(openCL_, nullptr)->Count();
    return OpenCLDeviceQuery(OpenCLHelper(), typeMask).Count();
}

std::optional<VolumeSizeKB> LinuxSystemInfo::VolumeSize(const QString& path) {
    // An empty path gives nullopt without calling statvfs.
    struct statvfs fs {};
    if (path.isEmpty() || statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return std::nullopt;
    // blocks * f_frsize / 1024 without overflowing on huge volumes.
    const auto kb = [&fs](fsblkcnt_t blocks) {
        // Splitting blocks into whole kilobyte groups and a remainder avoids overflow. For 2049
        // blocks of 4096 bytes: 2 * 4096 + 1 * 4096 / 1024 = 8196, which equals 2049 * 4.
        return static_cast<qint64>(blocks / 1024 * fs.f_frsize +
                                   blocks % 1024 * fs.f_frsize / 1024);
    };
    return VolumeSizeKB{kb(fs.f_blocks), kb(fs.f_bavail)};
}

QString LinuxSystemInfo::FullName(const QByteArray& gecos, const QByteArray& login) {
    // Only the text before the first comma of the GECOS field is used. When that is blank, the
    // login name is returned.
    const QString name = QString::fromUtf8(gecos.split(',').value(0)).trimmed();
    return name.isEmpty() ? QString::fromUtf8(login) : name;
}

QString LinuxSystemInfo::UserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no limit, so 16384 bytes is used then. A buffer that is too
    // small is not retried and ends in the USER fallback.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return qEnvironmentVariable("USER");
    return FullName(QByteArray(found->pw_gecos ? found->pw_gecos : ""), QByteArray(found->pw_name));
}

QString LinuxSystemInfo::ComputerName() {
    const QString pretty =
        EnvFileValue(Read(QStringLiteral("etc/machine-info")), "PRETTY_HOSTNAME").trimmed();
    if (!pretty.isEmpty()) return pretty;
    char host[256] = {};
    // The buffer starts zeroed and one byte is held back, so a truncated name still ends in a zero
    // byte.
    if (gethostname(host, sizeof host - 1) != 0) return {};
    return QString::fromUtf8(host);
}

QString LinuxSystemInfo::OSName() {
    // os-release is read from etc first, then from usr/lib. Without NAME the answer is the
    // kernel's sysname from uname.
    QByteArray release = Read(QStringLiteral("etc/os-release"));
    if (release.isEmpty()) release = Read(QStringLiteral("usr/lib/os-release"));
    const QString name = EnvFileValue(release, "NAME");
    return name.isEmpty() ? Utsname(false) : name;
}

QString LinuxSystemInfo::OSVersionString() {
    QByteArray release = Read(QStringLiteral("etc/os-release"));
    if (release.isEmpty()) release = Read(QStringLiteral("usr/lib/os-release"));
    const QString version = EnvFileValue(release, "VERSION");
    const QString kernel = QStringLiteral("kernel ") + Utsname(true);
    // The form is "<VERSION>, kernel <release>", or only "kernel <release>" when VERSION is
    // missing.
    return version.isEmpty() ? kernel : version + QStringLiteral(", ") + kernel;
}

int LinuxSystemInfo::ProcessorCount() {
    // sysconf gives -1 on failure, so the count is never below 1.
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

QString LinuxSystemInfo::CommandLine() {
    QByteArray cmdline = Read(ProcessFile("cmdline"));
    // Arguments are separated by NUL bytes. Dropping the final one avoids a trailing blank. After
    // the replacement, blanks inside an argument cannot be told apart from separators.
    if (cmdline.endsWith('\0')) cmdline.chop(1);
    return QString::fromUtf8(cmdline.replace('\0', ' '));
}

quint64 LinuxSystemInfo::MemoryUsed() {
    // Runtime counts only the running process, so any other pid gets 0. ObjectCount below does the
    // same.
    return pid_ == 0 ? Runtime::MemoryUsed() : 0;
}

int LinuxSystemInfo::ObjectCount() {
    return pid_ == 0 ? Runtime::ObjectCount() : 0;
}

std::optional<TaskInfo> LinuxSystemInfo::Task() {
    const QByteArray status = Read(ProcessFile("status"));
    TaskInfo task;
    task.residentBytes = KilobytesField(status, "VmRSS");
    task.virtualBytes = KilobytesField(status, "VmSize");
    // VmRSS and VmSize are both required; kernel threads have no such lines and give nullopt.
    if (task.residentBytes < 0 || task.virtualBytes < 0) return std::nullopt;
    if (pid_ == 0) {
        struct rusage usage {};
        if (getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
        // ru_majflt, the major faults, serves as page-ins.
        task.maxResidentBytes = static_cast<double>(usage.ru_maxrss) * 1024;  // KB on Linux
        task.pageIns = static_cast<double>(usage.ru_majflt);
        return task;
    }
    task.maxResidentBytes = KilobytesField(status, "VmHWM");
    // "pid (comm) state ..." - comm may hold blanks and parentheses; majflt is the 12th field.
    const QByteArray stat = Read(ProcessFile("stat"));
    // The last ")" ends comm even when comm holds one. The field after it is the state, field 3,
    // so index 9 is field 12, majflt. Without a ")" ok stays false and the result is nullopt.
    const qsizetype close = stat.lastIndexOf(')');
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    bool ok = false;
    task.pageIns = close < 0 ? 0 : fields.value(9).toDouble(&ok);
    if (task.maxResidentBytes < 0 || !ok) return std::nullopt;
    return task;
}

std::optional<VMStatistics> LinuxSystemInfo::MemoryStatistics() {
    const QByteArray meminfo = Read(QStringLiteral("proc/meminfo"));
    // Only MemFree is required. Any other key that is missing gives -1, which max turns into 0
    // pages. For example, 1048576 kB is 1073741824 bytes, or 262144 pages of 4096 bytes.
    const double free = KilobytesField(meminfo, "MemFree");
    if (free < 0) return std::nullopt;
    VMStatistics vm;
    vm.pageSize = sysconf(_SC_PAGESIZE);
    if (vm.pageSize <= 0) return std::nullopt;
    const auto pages = [&](double bytes) {
        return static_cast<qint64>(std::max(0.0, bytes) / vm.pageSize);
    };
    vm.freePages = pages(free);
    vm.inactivePages = pages(KilobytesField(meminfo, "Inactive"));
    vm.activePages = pages(KilobytesField(meminfo, "Active"));
    double wired = 0;
    // Wired memory is the sum of these four kernel counters; any that are missing add nothing.
    for (const char* key : {"Unevictable", "SUnreclaim", "KernelStack", "PageTables"})
        wired += std::max(0.0, KilobytesField(meminfo, key));
    vm.wiredPages = pages(wired);
    return vm;
}

QList<NetworkInterfaceInfo> LinuxSystemInfo::InterfacesOf(const ifaddrs* list) {
    const auto text = [](const sockaddr* address) {
        if (address == nullptr || address->sa_family != AF_INET) return QString();
        char buffer[INET_ADDRSTRLEN] = {};
        sockaddr_in in{};
        // The address is copied into a local struct of its own type before its fields are read.
        std::memcpy(&in, address, sizeof in);
        if (inet_ntop(AF_INET, &in.sin_addr, buffer, sizeof buffer) == nullptr) return QString();
        return QString::fromLatin1(buffer);
    };
    // The MAC address comes from the AF_PACKET entry with the same interface name. It has at most
    // 8 bytes, each as two lowercase hex digits joined by colons, such as 00:1a:2b:3c:4d:5e, and
    // is empty when no such entry exists.
    const auto macOf = [list](const char* name) {
        for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
            if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_PACKET ||
                i->ifa_name == nullptr || std::strcmp(i->ifa_name, name) != 0)
                continue;
            sockaddr_ll link{};
            std::memcpy(&link, i->ifa_addr, sizeof link);
            QStringList bytes;
            for (int b = 0; b < link.sll_halen && b < 8; ++b)
                bytes << QStringLiteral("%1").arg(link.sll_addr[b], 2, 16, QLatin1Char('0'));
            return bytes.join(QLatin1Char(':'));
        }
        return QString();
    };
    QList<NetworkInterfaceInfo> interfaces;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // Each IPv4 address gives one entry, so an interface with two addresses appears twice;
        // IPv6 and packet entries are skipped.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        interfaces.append({text(i->ifa_addr), i->ifa_name ? macOf(i->ifa_name) : QString(),
                           text(i->ifa_netmask)});
    }
    return interfaces;
}

QList<NetworkInterfaceInfo> LinuxSystemInfo::NetworkInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    QList<NetworkInterfaceInfo> interfaces = InterfacesOf(list);
    // All text has been copied into QStrings by now, so freeing the list cannot leave the result
    // pointing into it.
    freeifaddrs(list);
    return interfaces;
}

FileDates LinuxSystemInfo::DatesOfFile(const QString& path) {
    return ReadFileDates(path);
}

std::optional<QString> LinuxSystemInfo::UserEmailAddress() {
    // EMAIL is unset or blank gives nullopt; otherwise its trimmed text is returned.
    const QString email = qEnvironmentVariable("EMAIL").trimmed();
    if (email.isEmpty()) return std::nullopt;
    return email;
}

SystemInfo& CurrentSystemInfo() {
    return ServiceOr<LinuxSystemInfo>(&Services::systemInfo);
}

}  // namespace rb
