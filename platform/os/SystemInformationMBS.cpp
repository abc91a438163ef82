#include "platform/os/SystemInformationMBS.h"

#include <sys/utsname.h>

#include "platform/base/SystemInfo.h"
#include "platform/os/Gestalt.h"

namespace rb {

QString SystemInformationMBS::MacModel() {
    return CurrentSystemInfo().ModelIdentifier();
}

double SystemInformationMBS::CPUSpeed() {
    return CurrentSystemInfo().CpuSpeedHz();
}

double SystemInformationMBS::PhysicalRAM() {
    return CurrentSystemInfo().PhysicalRamBytes();
}

qint64 SystemInformationMBS::MacVRAMSize() {
    return CurrentSystemInfo().VideoRamBytes();
}

QString SystemInformationMBS::OSVersionString() {
    const QString version = MacProductVersion();
    if (!version.isEmpty()) return version;
    struct utsname name {};
    if (uname(&name) != 0) return {};
    return QString::fromUtf8(name.release);
}

}  // namespace rb
