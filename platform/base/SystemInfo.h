#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/base/RegularFile.h"

namespace rb {

struct VolumeSizeKB {
    qint64 total = 0;
    qint64 free = 0;
};

// Memory figures of one process.
struct TaskInfo {
    double residentBytes = 0;
    double virtualBytes = 0;
    double maxResidentBytes = 0;  // the most it has ever had resident
    double pageIns = 0;           // pages it had to read in (major faults)
};

// The system's memory in pages.
struct VMStatistics {
    qint64 pageSize = 0;  // bytes
    qint64 freePages = 0;
    qint64 inactivePages = 0;
    qint64 activePages = 0;
    qint64 wiredPages = 0;  // what the kernel cannot page out or reclaim
};

// One IPv4 address of a network interface, as text.
struct NetworkInterfaceInfo {
    QString ipAddress;   // "192.168.1.20"
    QString macAddress;  // "00:1a:2b:3c:4d:5e"; empty when the interface has none
    QString subnetMask;  // "255.255.255.0"
};

// What the readiness checks and a problem report read from the machine
// (Services::systemInfo). One real implementation per OS.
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
    // Lets a source that answers OpenCLDeviceCount slowly begin with that mask now, so that the
    // later call finds the answer ready. Never blocks.
    virtual void StartOpenCLDeviceCount(qint64 typeMask) { Q_UNUSED(typeMask); }
    // Sizes of the volume holding `path`, in KB (1024 bytes); nullopt when it cannot be read.
    virtual std::optional<VolumeSizeKB> VolumeSize(const QString& path) = 0;

    // ---- for a problem report's details; the process is the one the source describes

    // The user's full name, else the login name.
    virtual QString UserName() = 0;
    // The computer's name as its owner gave it, else the host name.
    virtual QString ComputerName() = 0;
    // The operating system's name ("Debian GNU/Linux").
    virtual QString OSName() = 0;
    // Its version and the kernel's release ("12 (bookworm), kernel 6.1.0-18-amd64").
    virtual QString OSVersionString() = 0;
    // Processors online.
    virtual int ProcessorCount() = 0;
    // The process's arguments joined with blanks.
    virtual QString CommandLine() = 0;
    // Bytes in use by the process's allocator (Runtime::MemoryUsed).
    virtual quint64 MemoryUsed() = 0;
    // Live framework objects of the process (Runtime::ObjectCount).
    virtual int ObjectCount() = 0;
    // nullopt when the process's figures cannot be read.
    virtual std::optional<TaskInfo> Task() = 0;
    // nullopt when the system's memory figures cannot be read.
    virtual std::optional<VMStatistics> MemoryStatistics() = 0;
    // Every IPv4 address of the machine's interfaces, in the system's order.
    virtual QList<NetworkInterfaceInfo> NetworkInterfaces() = 0;
    // Creation and modification dates of a file.
    virtual FileDates DatesOfFile(const QString& path) = 0;
    // The e-mail address on the current user's card; nullopt when there is none.
    virtual std::optional<QString> UserEmailAddress() = 0;
};

// The source in use: the installed services' one, else the real one of this OS.
SystemInfo& CurrentSystemInfo();

// Folder that stands for the Mac's file system root: the installed services' one when
// set, else $KELVARO_ROOT when set and not empty, else "/". Always ends without a trailing slash
// except for "/" itself.
QString MacRoot();

}  // namespace rb
