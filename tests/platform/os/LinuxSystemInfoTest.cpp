/*
 * Checks rb::LinuxSystemInfo against a fake root in a TestTree, writing the /proc and /sys files
 * it reads for the model name, CPU clock, physical and video RAM, and volume sizes. Most tests add
 * files one at a time between calls, showing which source each method prefers once several are
 * present. The two LinuxSystemInfoHost tests use the real machine instead: a default-built
 * instance for the OpenCL count, and a tree whose proc is a link to /proc.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "TestTree.h"
#include "platform/os/LinuxSystemInfo.h"

namespace {

constexpr double kGiB = 1024.0 * 1024 * 1024;

// Model names carry a nominal clock after "@" (2.00GHz) while cpu MHz says 800, so a test can tell
// which one was used.
const QByteArray kCpuinfoNominal =
    "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-2635QM CPU @ "
    "2.00GHz\n"
    "cpu MHz\t\t: 800.000\n\nprocessor\t: 1\nmodel name\t: Intel(R) Core(TM) i7-2635QM CPU @ "
    "2.00GHz\n";
// No "@" in the model name, so only cpu MHz gives a speed.
const QByteArray kCpuinfoPlain =
    "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 7 5800X 8-Core Processor\n"
    "cpu MHz\t\t: 3800.125\n";

class LinuxSystemInfoTest : public ::testing::Test {
  protected:
    TestTree tree;
    rb::LinuxSystemInfo info{tree.Root()};

    void AddMemoryBlock(int n, const QByteArray& online, const QByteArray& state) {
        const QString dir = QStringLiteral("sys/devices/system/memory/memory%1/").arg(n);
        // A null QByteArray, as {} passes, writes no file, while a non-null one such as "0\n" is
        // written.
        if (!online.isNull()) tree.Write(dir + QStringLiteral("online"), online);
        if (!state.isNull()) tree.Write(dir + QStringLiteral("state"), state);
    }
};

TEST_F(LinuxSystemInfoTest, ModelIdentifierIsTrimmedProductName) {
    EXPECT_EQ(info.ModelIdentifier(), QString());
    tree.Write(QStringLiteral("sys/class/dmi/id/product_name"), "MacBookPro8,2\n");
    EXPECT_EQ(info.ModelIdentifier(), QStringLiteral("MacBookPro8,2"));
}

TEST_F(LinuxSystemInfoTest, CpuSpeedPrefersNominalClockThenCpufreqThenCurrent) {
    EXPECT_EQ(info.CpuSpeedHz(), 0);

    tree.Write(QStringLiteral("proc/cpuinfo"), kCpuinfoPlain);
    EXPECT_DOUBLE_EQ(info.CpuSpeedHz(), 3800.125e6);

    // cpufreq values are in kHz: 4850000 kHz is 4.85 GHz, and it outranks cpu MHz.
    tree.Write(QStringLiteral("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"), "4850000\n");
    EXPECT_DOUBLE_EQ(info.CpuSpeedHz(), 4.85e9);

    // intel_pstate's max is the turbo clock; its base_frequency is the nominal one.
    tree.Write(QStringLiteral("sys/devices/system/cpu/cpu0/cpufreq/base_frequency"), "3800000\n");
    EXPECT_DOUBLE_EQ(info.CpuSpeedHz(), 3.8e9);

    tree.Write(QStringLiteral("proc/cpuinfo"), kCpuinfoNominal);
    // The nominal clock in the model name outranks both cpufreq files, though cpu MHz in the same
    // file reads 800.
    EXPECT_DOUBLE_EQ(info.CpuSpeedHz(), 2.0e9);
}

TEST_F(LinuxSystemInfoTest, NominalClockIsTheGHzFigureAfterAnAt) {
    const struct {
        const char* model;
        double hz;  // 0: not a nominal clock, so "cpu MHz" (1234 MHz) answers
    } cases[] = {
        {"Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz", 2.4e9},
        {"CPU @2.4 GHz", 2.4e9},
        {"CPU @ 3GHz (engineering sample)", 3e9},
        {"Vendor@Home CPU @ 2.66GHz", 2.66e9},
        {"CPU @ .5GHz", 1234e6},
        {"CPU @ 2.GHz", 1234e6},
        {"CPU @ 2.40 MHz", 1234e6},
        {"CPU 2.40GHz", 1234e6},
    };
    // Traced: the GHz figure after "@" may have blanks around it and text after it, and an "@" not
    // followed by a number, as in Vendor@Home, does not stop a later one from counting; a figure
    // without a digit before and after the point, or in MHz, or without "@", leaves cpu MHz (1234)
    // to answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        tree.Write(QStringLiteral("proc/cpuinfo"),
                   QByteArray("model name\t: ") + c.model + "\ncpu MHz\t\t: 1234\n");
        EXPECT_DOUBLE_EQ(info.CpuSpeedHz(), c.hz);
    }
}

TEST_F(LinuxSystemInfoTest, RamCountsOnlineMemoryBlocks) {
    // MemTotal (about 3.74 GiB) is present but loses to the block count.
    tree.Write(QStringLiteral("proc/meminfo"), "MemTotal:        3921548 kB\nMemFree:  1 kB\n");
    tree.Write(QStringLiteral("sys/devices/system/memory/block_size_bytes"),
               "8000000\n");  // 128 MiB
    for (int n = 0; n < 30; ++n) AddMemoryBlock(n, "1\n", "online\n");
    // Blocks 31 and 32 each lack one file and still count, because the file present says online;
    // block 30 does not count.
    AddMemoryBlock(30, "0\n", "offline\n");
    AddMemoryBlock(31, {}, "online\n");  // no "online" file: the state decides
    AddMemoryBlock(32, "1\n", {});
    // power and auto_online_blocks sit beside the blocks but are no memoryN folders and add
    // nothing.
    tree.MakeDir(QStringLiteral("sys/devices/system/memory/power"));
    tree.Write(QStringLiteral("sys/devices/system/memory/auto_online_blocks"), "online\n");

    EXPECT_DOUBLE_EQ(info.PhysicalRamBytes(), 4 * kGiB);  // 32 blocks of 128 MiB
}

TEST_F(LinuxSystemInfoTest, RamTrustsTheBlockListWhenTheZonesHoldMoreThanAllButOneBlock) {
    // 8 blocks of 128 MiB; their own files say only 6 are online.
    tree.Write(QStringLiteral("proc/meminfo"), "MemTotal:        3921548 kB\n");
    tree.Write(QStringLiteral("sys/devices/system/memory/block_size_bytes"), "8000000\n");
    for (int n = 0; n < 6; ++n) AddMemoryBlock(n, "1\n", "online\n");
    AddMemoryBlock(6, "0\n", "offline\n");
    AddMemoryBlock(7, "0\n", "offline\n");
    const double block = 128.0 * 1024 * 1024;
    // Sizes are turned into pages of this machine's size, as zoneinfo counts them.
    const double page = double(sysconf(_SC_PAGESIZE));
    const struct {
        double presentBytes;
        double expected;
    } cases[] = {
        {8 * block, 8 * block},
        {7 * block + page, 8 * block},  // a block's worth of holes at most: all are online
        {7 * block, 6 * block},         // one block may be offline: the blocks' files decide
        {5 * block, 6 * block},
    };
    // With 128 MiB blocks and 4 KiB pages, seven blocks are 229376 pages: 229377 present pages
    // exceed all-but-one and count all eight blocks, while 229376 or fewer leave the six blocks
    // the files call online.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presentBytes);
        // Two zones, as the kernel lists them among other fields.
        const qint64 pages = qint64(c.presentBytes / page);
        // The present counts of both zones add up to pages (pages - 1000 in DMA plus 1000 in
        // Normal); free, spanned and managed are other fields.
        tree.Write(
            QStringLiteral("proc/zoneinfo"),
            QByteArray("Node 0, zone      DMA\n  pages free     3840\n        spanned  4095\n"
                       "        present  ") +
                QByteArray::number(pages - 1000) +
                "\n        managed  3840\nNode 0, zone   Normal\n        present  1000\n"
                "        managed  900\n");
        EXPECT_DOUBLE_EQ(info.PhysicalRamBytes(), c.expected);
    }
}

TEST_F(LinuxSystemInfoTest, RamFallsBackToMemTotal) {
    EXPECT_EQ(info.PhysicalRamBytes(), 0);
    tree.Write(QStringLiteral("proc/meminfo"), "MemTotal:        3921548 kB\nMemFree:  1 kB\n");
    EXPECT_DOUBLE_EQ(info.PhysicalRamBytes(), 3921548.0 * 1024);

    // A block size but no online block, or a garbled block size, is no answer either.
    tree.Write(QStringLiteral("sys/devices/system/memory/block_size_bytes"), "8000000\n");
    AddMemoryBlock(0, "0\n", "offline\n");
    EXPECT_DOUBLE_EQ(info.PhysicalRamBytes(), 3921548.0 * 1024);
    // "zz" is no hex number, so even an online block gives no block-based answer.
    tree.Write(QStringLiteral("sys/devices/system/memory/block_size_bytes"), "zz\n");
    AddMemoryBlock(1, "1\n", "online\n");
    EXPECT_DOUBLE_EQ(info.PhysicalRamBytes(), 3921548.0 * 1024);
}

TEST_F(LinuxSystemInfoTest, VideoRamIsLargestCardVram) {
    EXPECT_EQ(info.VideoRamBytes(), 0);
    tree.MakeDir(QStringLiteral("sys/class/drm/card0/device"));  // a card without VRAM (Intel)
    EXPECT_EQ(info.VideoRamBytes(), 0);

    tree.Write(QStringLiteral("sys/class/drm/card1/device/mem_info_vram_total"), "536870912\n");
    tree.Write(QStringLiteral("sys/class/drm/card2/device/mem_info_vram_total"), "8589934592\n");
    // Connectors are no cards.
    tree.Write(QStringLiteral("sys/class/drm/card1-DP-1/device/mem_info_vram_total"),
               "99999999999\n");
    // The larger of 512 MiB and 8 GiB; the card1-DP-1 connector's even larger value is left out.
    EXPECT_EQ(info.VideoRamBytes(), qint64(8589934592));
}

TEST_F(LinuxSystemInfoTest, VolumeSizeOfExistingAndMissingPaths) {
    // Measured on the real volume holding the tree, so only bounds are checked.
    const auto size = info.VolumeSize(tree.Root());
    ASSERT_TRUE(size.has_value());
    EXPECT_GT(size->total, 0);
    EXPECT_GE(size->free, 0);
    EXPECT_LE(size->free, size->total);

    EXPECT_FALSE(info.VolumeSize(tree.Path(QStringLiteral("no/such/folder"))).has_value());
    // A missing folder and an empty path both give no value rather than a zero size.
    EXPECT_FALSE(info.VolumeSize(QString()).has_value());
}

TEST(LinuxSystemInfoHost, OpenCLNeverFailsWithoutPlatform) {
    // Machines without an ICD answer "no platform"; that is no device, not a failure.
    rb::LinuxSystemInfo info;
    const auto gpus = info.OpenCLDeviceCount(4);
    ASSERT_TRUE(gpus.has_value());
    EXPECT_GE(*gpus, 0);
}

TEST(LinuxSystemInfoHost, ReadsTheRealProcFiles) {
    // /proc files report a size of 0; reading must not rely on it.
    TestTree tree;
    // Only proc is linked, so the RAM must come from the real /proc files.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), tree.Path(QStringLiteral("proc"))));
    rb::LinuxSystemInfo info{tree.Root()};
    EXPECT_GT(info.PhysicalRamBytes(), 0);
}

}  // namespace
