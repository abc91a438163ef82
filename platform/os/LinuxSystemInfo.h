#pragma once

#include <QString>
#include <memory>

#include "platform/base/SystemInfo.h"

struct ifaddrs;

namespace rb {

class OpenCLDeviceQuery;

// The machine as Linux describes it in /sys, /proc and /etc, plus CPUID, OpenCL, statvfs,
// the password database, getifaddrs and statx. Every /sys, /proc and /etc file is read below
// `systemRoot`, so tests can hand it a fake tree; VolumeSize and DatesOfFile take real paths.
// OpenCL is asked through the helper program `openCLHelper` (empty: OpenCLDevices beside the
// running executable). The process figures are those of `pid` (0: this process), so a
// separate reporter can describe a crashed program that is still waiting.
class LinuxSystemInfo : public SystemInfo {
  public:
    explicit LinuxSystemInfo(QString systemRoot = QStringLiteral("/"), QString openCLHelper = {},
                             qint64 pid = 0);
    ~LinuxSystemInfo() override;

    // The firmware's product name (on Apple hardware the model identifier).
    QString ModelIdentifier() override;
    // The first of: the nominal clock in the processor's model name ("@ 2.40GHz"),
    // cpufreq's base_frequency, cpufreq's cpuinfo_max_freq, "cpu MHz" of /proc/cpuinfo.
    double CpuSpeedHz() override;
    // Online memory blocks times the block size; MemTotal when there are no memory blocks.
    // All blocks count as online when the pages present (proc/zoneinfo) fill all but one of
    // them; otherwise each block's online or state file is read.
    double PhysicalRamBytes() override;
    // The largest VRAM a DRM card reports (amdgpu); 0 when none does.
    qint64 VideoRamBytes() override;
    std::optional<quint32> CpuFamily() override;
    bool CpuSupports64Bit() override;
    // Never nullopt: a helper that is missing, fails, crashes or takes longer than 2 s counts
    // as no device, as does a machine without any OpenCL platform.
    std::optional<int> OpenCLDeviceCount(qint64 typeMask) override;
    // Starts the helper now; OpenCLDeviceCount with the same mask takes its answer.
    void StartOpenCLDeviceCount(qint64 typeMask) override;
    std::optional<VolumeSizeKB> VolumeSize(const QString& path) override;

    // GECOS full name (up to the first comma) from the password database, else the login.
    QString UserName() override;
    // PRETTY_HOSTNAME of etc/machine-info, else gethostname().
    QString ComputerName() override;
    // NAME of etc/os-release (else usr/lib/os-release), else the kernel's name.
    QString OSName() override;
    // VERSION of the same file, ", kernel " and uname's release.
    QString OSVersionString() override;
    int ProcessorCount() override;
    // proc/<pid>/cmdline, its arguments joined with blanks.
    QString CommandLine() override;
    // This process's allocator and objects; 0 for another process, whose cannot be read.
    quint64 MemoryUsed() override;
    int ObjectCount() override;
    // VmRSS and VmSize of proc/<pid>/status; for this process the peak and the major faults
    // from getrusage, for another VmHWM and the majflt field of proc/<pid>/stat.
    std::optional<TaskInfo> Task() override;
    // proc/meminfo in pages of sysconf's size: MemFree, Inactive, Active, and as wired
    // Unevictable + SUnreclaim + KernelStack + PageTables.
    std::optional<VMStatistics> MemoryStatistics() override;
    QList<NetworkInterfaceInfo> NetworkInterfaces() override;
    FileDates DatesOfFile(const QString& path) override;
    // $EMAIL: Linux has no address book; git, Debian's tools and mail programs use it.
    std::optional<QString> UserEmailAddress() override;

    // The IPv4 entries of a getifaddrs list with the MAC of the same interface's packet entry.
    static QList<NetworkInterfaceInfo> InterfacesOf(const ifaddrs* list);
    // The full name in a GECOS field, else `login`.
    static QString FullName(const QByteArray& gecos, const QByteArray& login);

  private:
    QString PathOf(const QString& relative) const;
    QByteArray Read(const QString& relative) const;
    QString ProcessFile(const char* name) const;

    QString OpenCLHelper() const;

    QString root_;
    qint64 pid_;
    QString openCLHelper_;
    std::unique_ptr<OpenCLDeviceQuery> openCL_;  // started, not yet asked
};

}  // namespace rb
