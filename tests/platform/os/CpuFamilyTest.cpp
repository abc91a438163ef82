#include <gtest/gtest.h>

#include "platform/os/CpuFamily.h"

namespace {

TEST(CpuFamily, DecodesExtendedModelAndFamily) {
    struct Case {
        quint32 eax;
        unsigned family, model;
    };
    const Case cases[] = {
        {0x000206A7, 6, 0x2A},     // Core i7-2xxx: extended model folded in
        {0x000006E8, 6, 0x0E},     // Core Duo
        {0x00000F43, 15, 0x04},    // Pentium 4: base family 15, extended family 0
        {0x00A20F10, 0x19, 0x21},  // Ryzen 5000: extended family added to 15
        {0x00010543, 5, 0x04},     // family 5: the extended model does not count
    };
    for (const Case& c : cases) {
        const rb::CpuSignature s = rb::DecodeCpuSignature(c.eax);
        EXPECT_EQ(s.family, c.family) << std::hex << c.eax;
        EXPECT_EQ(s.model, c.model) << std::hex << c.eax;
    }
}

TEST(CpuFamily, MapsIntelFamilySixModels) {
    struct Case {
        const char* vendor;
        unsigned family, model;
        quint32 expected;
    };
    const Case cases[] = {
        {"GenuineIntel", 6, 14, 0x73D67300},    // Yonah
        {"GenuineIntel", 6, 15, 0x426F69EF},    // Merom
        {"GenuineIntel", 6, 23, 0x78EA4FBC},    // Penryn
        {"GenuineIntel", 6, 0x1E, 0x6B5A4CD2},  // Nehalem
        {"GenuineIntel", 6, 0x2C, 0x573B5EEC},  // Westmere
        {"GenuineIntel", 6, 0x2A, 0x5490B78C},  // Sandy Bridge
        {"GenuineIntel", 6, 0x2D, 0x5490B78C},
        {"GenuineIntel", 6, 0x3A, 0x1F65E835},  // Ivy Bridge
        {"GenuineIntel", 6, 0x46, 0x10B282DC},  // Haswell
        {"GenuineIntel", 6, 0x3C, 0x10B282DC},
        {"GenuineIntel", 6, 0x47, 0x582ED09C},  // Broadwell
        {"GenuineIntel", 6, 0x55, 0x37FC219F},  // Skylake
        {"GenuineIntel", 6, 0x9E, 0x0F817246},  // Kaby Lake
        {"GenuineIntel", 6, 0xA7, 0},           // a model the table does not know
        {"GenuineIntel", 6, 0x0D, 0},           // Pentium M
        {"GenuineIntel", 15, 0x0E, 0},          // Yonah's model number in another family
        {"AuthenticAMD", 6, 14, 0},             // another vendor with an Intel model number
        {"AuthenticAMD", 0x19, 0x21, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rb::MacCpuFamilyFor(c.vendor, {c.family, c.model}), c.expected)
            << c.vendor << " family " << c.family << " model 0x" << std::hex << c.model;
}

TEST(CpuFamily, HostAnswersOnX86) {
#if defined(__x86_64__)
    EXPECT_TRUE(rb::HostCpuFamily().has_value());
    EXPECT_TRUE(rb::HostCpuSupports64Bit());
#else
    GTEST_SKIP() << "no CPUID";
#endif
}

}  // namespace
