#pragma once

#include <QString>
#include <memory>

#include "platform/base/SystemInfo.h"

namespace rb {

class OpenCLDeviceQuery;

// The machine as Linux describes it in /sys and /proc, plus CPUID, OpenCL and statvfs.
// Every /sys and /proc file is read below `systemRoot`, so tests can hand it a fake tree;
// VolumeSize takes real paths. OpenCL is asked through the helper program `openCLHelper`
// (empty: OpenCLDevices beside the running executable).
class LinuxSystemInfo : public SystemInfo {
  public:
    explicit LinuxSystemInfo(QString systemRoot = QStringLiteral("/"), QString openCLHelper = {});
    ~LinuxSystemInfo() override;

    // The firmware's product name (on Apple hardware the model identifier).
    QString ModelIdentifier() override;
    // The first of: the nominal clock in the processor's model name ("@ 2.40GHz"),
    // cpufreq's base_frequency, cpufreq's cpuinfo_max_freq, "cpu MHz" of /proc/cpuinfo.
    double CpuSpeedHz() override;
    // Online memory blocks times the block size; MemTotal when there are no memory blocks.
    // The online blocks come from the memory node's list (sys/devices/system/node/has_memory,
    // nodeN/memoryM entries); the per-block files only where no node lists any.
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

  private:
    QString PathOf(const QString& relative) const;
    QByteArray Read(const QString& relative) const;

    QString OpenCLHelper() const;

    QString root_;
    QString openCLHelper_;
    std::unique_ptr<OpenCLDeviceQuery> openCL_;  // started, not yet asked
};

}  // namespace rb
