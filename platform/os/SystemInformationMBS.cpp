/*
 * Forwards each static query to the process-wide CurrentSystemInfo() object without caching or
 * converting units, so every call asks that object again.
 */
#include "platform/os/SystemInformationMBS.h"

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
    // Only an empty product version falls through to the system-info string; any non-empty value
    // is returned unchanged.
    const QString version = MacProductVersion();
    if (!version.isEmpty()) return version;
    return CurrentSystemInfo().OSVersionString();
}

QString SystemInformationMBS::OSName() {
    return CurrentSystemInfo().OSName();
}

QString SystemInformationMBS::UserName() {
    return CurrentSystemInfo().UserName();
}

QString SystemInformationMBS::ComputerName() {
    return CurrentSystemInfo().ComputerName();
}

// Every mode value gives the same count.
int SystemInformationMBS::ProcessorCount(int /*mode*/) {
    return CurrentSystemInfo().ProcessorCount();
}

}  // namespace rb
