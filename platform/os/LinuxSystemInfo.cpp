#include "platform/os/LinuxSystemInfo.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "platform/base/Services.h"
#include "platform/os/CpuFamily.h"
#include "platform/os/OpenCLDeviceQuery.h"

namespace rb {

namespace {

// The files we read are a few lines long; /proc/cpuinfo names the first processor first.
constexpr qint64 kMaxRead = 64 * 1024;

// The value of `key` in the first "key : value" line of /proc/cpuinfo or /proc/meminfo.
QByteArray FieldValue(const QByteArray& text, const QByteArray& key) {
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == key) return line.mid(colon + 1).trimmed();
    }
    return {};
}

double PositiveOrZero(double v) {
    return v > 0 ? v : 0;
}

// "memory12" for the prefix "memory": the prefix, then decimal digits only. (Plain code rather
// than a regular expression: the start path then never loads the expression engine.)
bool IsNumbered(const QString& name, QStringView prefix) {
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
    double pages = 0;
    for (const QByteArray& line : zoneinfo.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith("present ")) pages += t.mid(8).trimmed().toDouble();
    }
    return pages * double(sysconf(_SC_PAGESIZE));
}

}  // namespace

LinuxSystemInfo::LinuxSystemInfo(QString systemRoot, QString openCLHelper)
    : root_(std::move(systemRoot)), openCLHelper_(std::move(openCLHelper)) {}

LinuxSystemInfo::~LinuxSystemInfo() = default;

QString LinuxSystemInfo::PathOf(const QString& relative) const {
    return QDir(root_).filePath(relative);
}

QByteArray LinuxSystemInfo::Read(const QString& relative) const {
    QFile file(PathOf(relative));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(kMaxRead);
}

QString LinuxSystemInfo::ModelIdentifier() {
    return QString::fromUtf8(Read(QStringLiteral("sys/class/dmi/id/product_name")).trimmed());
}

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
    const qint64 blockSize =
        Read(memory + QStringLiteral("/block_size_bytes")).trimmed().toLongLong(&ok, 16);
    if (ok && blockSize > 0) {
        QStringList blocks = QDir(PathOf(memory)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        blocks.removeIf([](const QString& name) { return !IsNumbered(name, u"memory"); });
        // More pages present than all blocks but one can hold: every block is online, and the
        // two hundred or so per-block files need not be read.
        const double present = PresentBytes(Read(QStringLiteral("proc/zoneinfo")));
        if (!blocks.isEmpty() && present > double(blocks.size() - 1) * double(blockSize))
            return double(blocks.size()) * double(blockSize);
        qint64 online = 0;
        for (const QString& block : blocks) {
            const QString dir = memory + QLatin1Char('/') + block;
            if (Read(dir + QStringLiteral("/online")).trimmed() == "1" ||
                Read(dir + QStringLiteral("/state")).trimmed() == "online")
                ++online;
        }
        if (online > 0) return double(online) * double(blockSize);
    }
    // "MemTotal:       24682192 kB"
    const QByteArray total = FieldValue(Read(QStringLiteral("proc/meminfo")), "MemTotal");
    return PositiveOrZero(total.split(' ').value(0).toDouble() * 1024);
}

qint64 LinuxSystemInfo::VideoRamBytes() {
    const QString drm = QStringLiteral("sys/class/drm");
    qint64 largest = 0;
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
    if (!openCLHelper_.isEmpty()) return openCLHelper_;
    // Also asked before the application object exists, so not through Qt's idea of it.
    const QString& installed = CurrentServices().executablePath;
    const QString exe =
        installed.isEmpty() ? QFile::symLinkTarget(QStringLiteral("/proc/self/exe")) : installed;
    return QFileInfo(exe).dir().filePath(QStringLiteral("OpenCLDevices"));
}

void LinuxSystemInfo::StartOpenCLDeviceCount(qint64 typeMask) {
    if (!openCL_) openCL_ = std::make_unique<OpenCLDeviceQuery>(OpenCLHelper(), typeMask);
}

std::optional<int> LinuxSystemInfo::OpenCLDeviceCount(qint64 typeMask) {
    if (openCL_ && openCL_->TypeMask() == typeMask) return std::exchange(openCL_, nullptr)->Count();
    return OpenCLDeviceQuery(OpenCLHelper(), typeMask).Count();
}

std::optional<VolumeSizeKB> LinuxSystemInfo::VolumeSize(const QString& path) {
    struct statvfs fs {};
    if (path.isEmpty() || statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return std::nullopt;
    // blocks * f_frsize / 1024 without overflowing on huge volumes.
    const auto kb = [&fs](fsblkcnt_t blocks) {
        return static_cast<qint64>(blocks / 1024 * fs.f_frsize +
                                   blocks % 1024 * fs.f_frsize / 1024);
    };
    return VolumeSizeKB{kb(fs.f_blocks), kb(fs.f_bavail)};
}

SystemInfo& CurrentSystemInfo() {
    return ServiceOr<LinuxSystemInfo>(&Services::systemInfo);
}

}  // namespace rb
