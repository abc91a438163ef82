#pragma once

#include <QString>
#include <QtGlobal>

namespace rb {

// Facts about the machine, from CurrentSystemInfo().
class SystemInformationMBS {
  public:
    // Model identifier such as "MacBookPro8,2"; empty when unknown.
    static QString MacModel();
    // Nominal processor clock in Hz; 0 when unknown.
    static double CPUSpeed();
    // Installed memory in bytes.
    static double PhysicalRAM();
    // Video memory in bytes; 0 when unknown.
    static qint64 MacVRAMSize();
    // The Mac's ProductVersion ("10.6.8"), else the running system's version and kernel.
    static QString OSVersionString();
    static QString OSName();
    static QString UserName();
    static QString ComputerName();
    // Processors online; `mode` is accepted for the kit's signature and not used.
    static int ProcessorCount(int mode = 0);
};

}  // namespace rb
