#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace rb {

struct VolumeSizeKB {
    qint64 total = 0;
    qint64 free = 0;
};

// What the readiness checks read from the machine (Services::systemInfo). One real
// implementation per OS.
class SystemInfo {
  public:
    virtual ~SystemInfo() = default;

    // Model identifier such as "MacBookPro8,2"; empty when the firmware names none.
    virtual QString ModelIdentifier() = 0;
    // Nominal processor clock in Hz; 0 when unknown.
    virtual double CpuSpeedHz() = 0;
    // Installed memory in bytes (not the kernel's usable MemTotal).
    virtual double PhysicalRamBytes() = 0;
    // Video memory in bytes; 0 when unknown.
    virtual qint64 VideoRamBytes() = 0;
    // The value Mac OS X publishes as sysctl hw.cpufamily for this processor (0 for a
    // processor it knows no family of); nullopt when the query itself fails.
    virtual std::optional<quint32> CpuFamily() = 0;
    // Whether the processor can run 64-bit code (sysctl hw.optional.x86_64 / CPUID long mode).
    virtual bool CpuSupports64Bit() = 0;
    // Number of OpenCL devices of the given CL_DEVICE_TYPE_* mask; 0 when there is no
    // platform or no such device; nullopt only when the OpenCL layer cannot be asked at all.
    virtual std::optional<int> OpenCLDeviceCount(qint64 typeMask) = 0;
    // Sizes of the volume holding `path`, in KB (1024 bytes); nullopt when it cannot be read.
    virtual std::optional<VolumeSizeKB> VolumeSize(const QString& path) = 0;
};

// The source in use: the installed services' one, else the real one of this OS.
SystemInfo& CurrentSystemInfo();

// Folder that stands for the Mac's file system root: the installed services' one when
// set, else $KELVARO_ROOT when set and not empty, else "/". Always ends without a trailing slash
// except for "/" itself.
QString MacRoot();

}  // namespace rb
