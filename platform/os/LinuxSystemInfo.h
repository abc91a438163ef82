#pragma once

#include <QString>

#include "platform/base/SystemInfo.h"

namespace rb {

// The machine as Linux describes it in /sys and /proc, plus CPUID, OpenCL and statvfs.
// Every /sys and /proc file is read below `systemRoot`, so tests can hand it a fake tree;
// VolumeSize takes real paths.
class LinuxSystemInfo : public SystemInfo {
  public:
    explicit LinuxSystemInfo(QString systemRoot = QStringLiteral("/"));

    // The firmware's product name (on Apple hardware the model identifier).
    QString ModelIdentifier() override;
    // The first of: the nominal clock in the processor's model name ("@ 2.40GHz"),
    // cpufreq's base_frequency, cpufreq's cpuinfo_max_freq, "cpu MHz" of /proc/cpuinfo.
    double CpuSpeedHz() override;
    // Online memory blocks times the block size; MemTotal when there are no memory blocks.
    double PhysicalRamBytes() override;
    // The largest VRAM a DRM card reports (amdgpu); 0 when none does.
    qint64 VideoRamBytes() override;
    std::optional<quint32> CpuFamily() override;
    bool CpuSupports64Bit() override;
    // Never nullopt: the ICD loader is linked in, and any OpenCL failure counts as no device.
    std::optional<int> OpenCLDeviceCount(qint64 typeMask) override;
    std::optional<VolumeSizeKB> VolumeSize(const QString& path) override;

  private:
    QString PathOf(const QString& relative) const;
    QByteArray Read(const QString& relative) const;

    QString root_;
};

}  // namespace rb
