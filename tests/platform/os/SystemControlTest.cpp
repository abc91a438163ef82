/*
 * Tests the name-to-MIB lookup and the value read against a fake system info source.
 * SystemControlNameToMIBMBS turns a name into a MIB memory block, and SystemControlMBS reads a
 * value block back from that MIB, or nullptr. Each test first installs a FakeSystemInfo through
 * ScopedSystemInfo, and then sets the fake's fields that the values read must match.
 */
#include <gtest/gtest.h>

#include "mock/FakeSystemInfo.h"
#include "platform/os/SystemControlMBS.h"

namespace {

TEST(SystemControl, CpuFamilyReadsAsLittleEndianLong) {
    FakeSystemInfo fake;
    ScopedSystemInfo installed(fake);
    const auto mib = rb::SystemControlNameToMIBMBS(QStringLiteral("hw.cpufamily"));
    ASSERT_TRUE(mib);

    // The families include one with the top bit set, all ones and zero, so the signed Long(0) must
    // still round-trip exactly once it is cast back to quint32.
    for (quint32 family : {0x73D67300u, 0x5490B78Cu, 0xFFFFFFFFu, 0u}) {
        fake.cpuFamily = family;
        const auto value = rb::SystemControlMBS(mib);
        ASSERT_TRUE(value);
        ASSERT_EQ(value->Size(), 4);
        EXPECT_EQ(static_cast<quint32>(value->Long(0)), family);
    }
    // cpuFamily is optional; once it is empty the read gives nullptr, not a zero value.
    fake.cpuFamily.reset();
    EXPECT_EQ(rb::SystemControlMBS(mib), nullptr);
}

TEST(SystemControl, X86_64IsZeroOrOne) {
    FakeSystemInfo fake;
    ScopedSystemInfo installed(fake);
    const auto mib = rb::SystemControlNameToMIBMBS(QStringLiteral("hw.optional.x86_64"));
    ASSERT_TRUE(mib);
    for (bool supports : {true, false}) {
        fake.supports64 = supports;
        const auto value = rb::SystemControlMBS(mib);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->Long(0), supports ? 1 : 0);
    }
}

TEST(SystemControl, UnknownNamesAndBadMibsGiveNil) {
    FakeSystemInfo fake;
    ScopedSystemInfo installed(fake);
    // Names must match exactly: a trailing dot, upper case, an unknown name and an empty name all
    // give no MIB.
    for (const char* name : {"hw.cpufamily.", "HW.CPUFAMILY", "kern.osversion", ""})
        EXPECT_EQ(rb::SystemControlNameToMIBMBS(QLatin1String(name)), nullptr) << name;

    // The valid MIB's bytes are damaged in turn: byte 0 or byte 4 changed, cut to four bytes, one
    // byte added, empty, or the name's text itself. Every one must give nullptr.
    const QByteArray good = rb::SystemControlNameToMIBMBS(QStringLiteral("hw.cpufamily"))->Data();
    QByteArray otherTop = good;
    otherTop[0] = 1;
    QByteArray otherId = good;
    otherId[4] = char(otherId[4] + 7);
    for (const QByteArray& bytes :
         {QByteArray(), good.left(4), good + '\0', otherTop, otherId, QByteArray("hw.cpufamily")})
        EXPECT_EQ(rb::SystemControlMBS(std::make_shared<rb::MemoryBlock>(bytes)), nullptr)
            << bytes.toHex().constData();
    EXPECT_EQ(rb::SystemControlMBS(nullptr), nullptr);
}

}  // namespace
