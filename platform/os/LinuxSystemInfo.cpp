#include "platform/os/LinuxSystemInfo.h"

#include <CL/cl.h>
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/base/Services.h"
#include "platform/os/CpuFamily.h"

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

}  // namespace

LinuxSystemInfo::LinuxSystemInfo(QString systemRoot) : root_(std::move(systemRoot)) {}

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
    static const QRegularExpression nominal(QStringLiteral(R"(@\s*(\d+(?:\.\d+)?)\s*GHz)"));
    const auto match = nominal.match(QString::fromLatin1(FieldValue(cpuinfo, "model name")));
    if (match.hasMatch()) return match.captured(1).toDouble() * 1e9;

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
        static const QRegularExpression blockName(QStringLiteral(R"(^memory\d+$)"));
        qint64 online = 0;
        const QStringList blocks =
            QDir(PathOf(memory)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& block : blocks) {
            if (!blockName.match(block).hasMatch()) continue;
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
    static const QRegularExpression cardName(QStringLiteral(R"(^card\d+$)"));
    const QString drm = QStringLiteral("sys/class/drm");
    qint64 largest = 0;
    for (const QString& card : QDir(PathOf(drm)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!cardName.match(card).hasMatch()) continue;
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

std::optional<int> LinuxSystemInfo::OpenCLDeviceCount(qint64 typeMask) {
    cl_uint platformCount = 0;
    // Without any installed ICD the loader answers CL_PLATFORM_NOT_FOUND_KHR (-1001).
    if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0) return 0;
    std::vector<cl_platform_id> platforms(platformCount);
    if (clGetPlatformIDs(platformCount, platforms.data(), nullptr) != CL_SUCCESS) return 0;

    int count = 0;
    for (cl_platform_id platform : platforms) {
        cl_uint devices = 0;
        // CL_DEVICE_NOT_FOUND and every other failure leave `devices` at 0.
        if (clGetDeviceIDs(platform, static_cast<cl_device_type>(typeMask), 0, nullptr, &devices) ==
            CL_SUCCESS)
            count += static_cast<int>(devices);
    }
    return count;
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
