#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace rb {

// The values Mac OS X publishes as sysctl hw.cpufamily.
enum MacCpuFamily : quint32 {
    kCpuFamilyUnknown = 0,
    kCpuFamilyYonah = 0x73D67300,
    kCpuFamilyMerom = 0x426F69EF,
    kCpuFamilyPenryn = 0x78EA4FBC,
    kCpuFamilyNehalem = 0x6B5A4CD2,
    kCpuFamilyWestmere = 0x573B5EEC,
    kCpuFamilySandyBridge = 0x5490B78C,
    kCpuFamilyIvyBridge = 0x1F65E835,
    kCpuFamilyHaswell = 0x10B282DC,
    kCpuFamilyBroadwell = 0x582ED09C,
    kCpuFamilySkylake = 0x37FC219F,
    kCpuFamilyKabyLake = 0x0F817246,
};

// Family and model as the processor reports them in CPUID leaf 1, with the extended fields
// already folded in.
struct CpuSignature {
    unsigned family = 0;
    unsigned model = 0;
};

// Decodes CPUID leaf 1 EAX.
CpuSignature DecodeCpuSignature(quint32 eax);

// The hw.cpufamily value of a processor; kCpuFamilyUnknown for any processor the table does
// not name, other vendors included. `vendor` is the 12-character CPUID vendor string.
quint32 MacCpuFamilyFor(const QByteArray& vendor, CpuSignature signature);

// hw.cpufamily of the processor this runs on; nullopt where CPUID cannot be asked.
std::optional<quint32> HostCpuFamily();
// Whether the processor runs 64-bit code (long mode).
bool HostCpuSupports64Bit();

}  // namespace rb
