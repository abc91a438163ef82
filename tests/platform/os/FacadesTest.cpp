// The plugin calls that only pass on what the installed SystemInfo says.
#include <gtest/gtest.h>

#include "mock/FakeSystemInfo.h"
#include "platform/base/RuntimeException.h"
#include "platform/os/OpenCLMBS.h"
#include "platform/os/SystemInformationMBS.h"
#include "platform/os/VolumeMBS.h"

namespace {

// ScopedSystemInfo installs the fake for this scope, so every facade call here reads
// FakeSystemInfo, not the machine.
TEST(Facades, SystemInformationPassesValuesThrough) {
    FakeSystemInfo fake;
    ScopedSystemInfo installed(fake);
    EXPECT_EQ(rb::SystemInformationMBS::MacModel(), QStringLiteral("MacBookPro8,2"));
    EXPECT_EQ(rb::SystemInformationMBS::CPUSpeed(), 2.4e9);
    EXPECT_EQ(rb::SystemInformationMBS::PhysicalRAM(), 4.0 * 1024 * 1024 * 1024);
    EXPECT_EQ(rb::SystemInformationMBS::MacVRAMSize(), 512 * 1024 * 1024);
}

// The item's path reaches the installed source as given, as lastVolumePath shows. Once the fake
// has no volume, both size calls raise IOException instead of returning a number.
TEST(Facades, VolumeSizesOrIOException) {
    FakeSystemInfo fake;
    ScopedSystemInfo installed(fake);
    const rb::FolderItem item(QStringLiteral("/some/volume"));
    EXPECT_EQ(rb::VolumeSizeKBMBS(item), 500000000);
    EXPECT_EQ(rb::VolumeFreeSizeKBMBS(item), 120000000);
    EXPECT_EQ(fake.lastVolumePath, QStringLiteral("/some/volume"));

    fake.volume.reset();
    EXPECT_THROW(rb::VolumeSizeKBMBS(item), rb::IOException);
    EXPECT_THROW(rb::VolumeFreeSizeKBMBS(item), rb::IOException);
}

// No fake is installed here, so the real source answers: a missing item raises IOException, and
// the root folder has a positive size.
TEST(Facades, VolumeOfAMissingItemRaisesOnTheRealSource) {
    EXPECT_THROW(rb::VolumeFreeSizeKBMBS(rb::FolderItem(QStringLiteral("/no/such/kelvaro/item"))),
                 rb::IOException);
    EXPECT_GT(rb::VolumeSizeKBMBS(rb::FolderItem(QStringLiteral("/"))), 0);
}

// There are three outcomes. A count gives that many devices, indexed from 0, with the mask passed
// through. Zero gives an empty list. No count gives no list at all, which is distinct from an
// empty one.
TEST(Facades, OpenCLDevicesNilEmptyOrCounted) {
    FakeSystemInfo fake;
    ScopedSystemInfo installed(fake);
    fake.openclCount = 3;
    const auto three = rb::OpenCLMBS::AllDevices(4);
    ASSERT_TRUE(three.has_value());
    ASSERT_EQ(three->size(), 3u);
    EXPECT_EQ((*three)[2].Index, 2);
    EXPECT_EQ(fake.lastOpenCLMask, 4);

    fake.openclCount = 0;
    ASSERT_TRUE(rb::OpenCLMBS::AllDevices(4).has_value());
    EXPECT_TRUE(rb::OpenCLMBS::AllDevices(4)->empty());

    fake.openclCount.reset();
    EXPECT_FALSE(rb::OpenCLMBS::AllDevices(4).has_value());
}

}  // namespace
