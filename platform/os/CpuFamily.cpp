/*
 * Identifies the host processor as a Mac OS X hw.cpufamily value. HostCpuFamily reads the vendor
 * string from CPUID leaf 0 and the signature from leaf 1. DecodeCpuSignature folds the extended
 * fields into family and model, and MacCpuFamilyFor looks that pair up in a table of Intel family
 * 6 models. Without x86 CPUID, the family is nullopt and 64-bit support follows the build's
 * pointer size.
 */
#include "platform/os/CpuFamily.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define KELVARO_HAVE_CPUID 1
#endif

namespace rb {

CpuSignature DecodeCpuSignature(quint32 eax) {
    const unsigned baseFamily = (eax >> 8) & 0xF;
    const unsigned baseModel = (eax >> 4) & 0xF;
    const unsigned extModel = (eax >> 16) & 0xF;
    const unsigned extFamily = (eax >> 20) & 0xFF;
    CpuSignature s;
    // The extended family counts only when the base family is 0xF, and the extended model only for
    // 6 and 0xF. Example: eax 0x000306C3 gives base family 6, base model 0xC and extended model 3,
    // so family 6 and model 0x3C, which the table maps to Haswell.
    s.family = baseFamily == 0xF ? baseFamily + extFamily : baseFamily;
    s.model = baseFamily == 0x6 || baseFamily == 0xF ? (extModel << 4) | baseModel : baseModel;
    return s;
}

quint32 MacCpuFamilyFor(const QByteArray& vendor, CpuSignature signature) {
    // Any other vendor or family is unknown; a base family 0xF with extended family 0x0A decodes
    // as family 0x19 and lands here.
    if (vendor != "GenuineIntel" || signature.family != 6) return kCpuFamilyUnknown;
    switch (signature.model) {
        case 0x0E:
            return kCpuFamilyYonah;
        case 0x0F:
            return kCpuFamilyMerom;
        case 0x17:
            return kCpuFamilyPenryn;
        case 0x1A:
        case 0x1E:
        case 0x1F:
        case 0x2E:
            return kCpuFamilyNehalem;
        case 0x25:
        case 0x2C:
        case 0x2F:
            return kCpuFamilyWestmere;
        case 0x2A:
        case 0x2D:
            return kCpuFamilySandyBridge;
        case 0x3A:
        case 0x3E:
            return kCpuFamilyIvyBridge;
        case 0x3C:
        case 0x3F:
        case 0x45:
        case 0x46:
            return kCpuFamilyHaswell;
        case 0x3D:
        case 0x47:
            return kCpuFamilyBroadwell;
        case 0x4E:
        case 0x5E:
        case 0x55:
            return kCpuFamilySkylake;
        case 0x8E:
        case 0x9E:
            return kCpuFamilyKabyLake;
        default:
            return kCpuFamilyUnknown;
    }
}

#ifdef KELVARO_HAVE_CPUID

std::optional<quint32> HostCpuFamily() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid fails when the processor does not offer the requested leaf.
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return std::nullopt;
    char vendor[12];
    // Leaf 0 gives the vendor in EBX, EDX, ECX order. The 12 bytes carry no terminator, hence the
    // explicit size when building the QByteArray.
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return std::nullopt;
    return MacCpuFamilyFor(QByteArray(vendor, sizeof vendor), DecodeCpuSignature(eax));
}

bool HostCpuSupports64Bit() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Extended leaf 0x80000001 reports long mode in EDX bit 29.
    if (!__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) return false;
    return (edx & (1u << 29)) != 0;
}

#else

std::optional<quint32> HostCpuFamily() {
    return std::nullopt;
}

bool HostCpuSupports64Bit() {
    // This answers for the build rather than the processor: a 32-bit build answers false even on a
    // 64-bit processor.
    return sizeof(void*) == 8;
}

#endif

}  // namespace rb
