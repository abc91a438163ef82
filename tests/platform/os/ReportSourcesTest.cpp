/*
 * Checks how LinuxSystemInfo builds report fields: each fixture instance reads etc and proc files
 * under a TestTree root, so tests write fake files and compare the parsed result, while some tests
 * use a default-built instance against the real machine. The `other` member reads the folder of
 * pid 4242 and `self` reads proc/self, which the fake tree lacks. FakeIfaddrs builds a
 * getifaddrs-style linked list by hand for InterfacesOf. The last tests drive UserEmailAddress
 * through the EMAIL variable and check that SystemInformationMBS static calls reach the source a
 * ScopedSystemInfo installs.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QFile>
#include <cstring>

#include "TestTree.h"
#include "mock/FakeSystemInfo.h"
#include "platform/os/LinuxSystemInfo.h"
#include "platform/os/SystemInformationMBS.h"

namespace {

// OSVersionString ends with the running kernel's release, so expected strings are built from uname
// rather than hard-coded.
QString KernelRelease() {
    struct utsname name {};
    uname(&name);
    return QString::fromUtf8(name.release);
}

class ReportSourcesTest : public ::testing::Test {
  protected:
    TestTree tree;
    rb::LinuxSystemInfo other{tree.Root(), {}, 4242};  // a crashed program's /proc, say
    rb::LinuxSystemInfo self{tree.Root()};
};

TEST_F(ReportSourcesTest, ComputerNamePrefersThePrettyName) {
    char host[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even if
    // gethostname truncates without a NUL.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(self.ComputerName(), QString::fromUtf8(host));
    // The value is double-quoted with backslash-escaped quotes inside; the expected result has the
    // outer quotes removed and the escapes undone.
    tree.Write(QStringLiteral("etc/machine-info"),
               "CHASSIS=laptop\nPRETTY_HOSTNAME=\"Jane's \\\"Book\\\"\"\n");
    EXPECT_EQ(self.ComputerName(), QStringLiteral("Jane's \"Book\""));
    // An empty PRETTY_HOSTNAME counts as absent and falls back to the host name.
    tree.Write(QStringLiteral("etc/machine-info"), "PRETTY_HOSTNAME=\n");
    EXPECT_EQ(self.ComputerName(), QString::fromUtf8(host));
}

TEST_F(ReportSourcesTest, OsNameAndVersionFromOsRelease) {
    // No os-release at all: the kernel speaks for itself.
    EXPECT_EQ(self.OSName(), QStringLiteral("Linux"));
    EXPECT_EQ(self.OSVersionString(), QStringLiteral("kernel ") + KernelRelease());

    // With only usr/lib/os-release present it is used, and single quotes are stripped like double
    // ones.
    tree.Write(QStringLiteral("usr/lib/os-release"), "NAME='Fallback OS'\n");
    EXPECT_EQ(self.OSName(), QStringLiteral("Fallback OS"));
    // Once etc/os-release exists it wins; NAME is used rather than PRETTY_NAME, and VERSION is
    // joined to the kernel part with ", kernel ".
    tree.Write(QStringLiteral("etc/os-release"),
               "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian "
               "GNU/Linux\"\nVERSION_ID=\"12\"\n"
               "VERSION=\"12 (bookworm)\"\nID=debian\n");
    EXPECT_EQ(self.OSName(), QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(self.OSVersionString(), QStringLiteral("12 (bookworm), kernel ") + KernelRelease());
}

TEST_F(ReportSourcesTest, FullNameFromGecosElseLogin) {
    struct Case {
        const char* gecos;
        const char* name;
    } cases[] = {{"Jane Appleseed,,,", "Jane Appleseed"},
                 {"Jürgen Groß", "Jürgen Groß"},
                 {",room 5", "jane"},
                 {"", "jane"}};
    for (const Case& c : cases)
        EXPECT_EQ(rb::LinuxSystemInfo::FullName(c.gecos, "jane"), QString::fromUtf8(c.name))
            << c.gecos;
    EXPECT_FALSE(self.UserName().isEmpty());
}

TEST_F(ReportSourcesTest, AnotherProcessIsReadFromItsProcFolder) {
    // The length is given explicitly because the literal holds NULs: 13 + 15 + 10 bytes make 38,
    // and the const char* constructor would stop at the first NUL.
    tree.Write(QStringLiteral("proc/4242/cmdline"),
               QByteArray("/opt/Kelvaro\0--crash-report\0two words\0", 38));
    // Figures are in kB: VmRSS, VmSize and VmHWM map to resident, virtual and maximum resident
    // bytes after multiplying by 1024.
    tree.Write(QStringLiteral("proc/4242/status"),
               "Name:\tKelvaro\nVmPeak:\t  900000 kB\nVmSize:\t  800000 kB\nVmHWM:\t   60000 "
               "kB\nVmRSS:\t   "
               "50000 kB\n");
    // The name may hold blanks and parentheses; majflt is the twelfth field.
    tree.Write(QStringLiteral("proc/4242/stat"),
               "4242 (Kel (va) ro) S 1 4242 4242 0 -1 4194560 900 0 77 0 12 3\n");

    // Arguments are joined with single spaces; "two words" is not quoted.
    EXPECT_EQ(other.CommandLine(), QStringLiteral("/opt/Kelvaro --crash-report two words"));
    const auto task = other.Task();
    ASSERT_TRUE(task.has_value());
    EXPECT_DOUBLE_EQ(task->residentBytes, 50000.0 * 1024);
    EXPECT_DOUBLE_EQ(task->virtualBytes, 800000.0 * 1024);
    EXPECT_DOUBLE_EQ(task->maxResidentBytes, 60000.0 * 1024);
    EXPECT_DOUBLE_EQ(task->pageIns, 77);
    // Its allocator and objects live in its own address space.
    EXPECT_EQ(other.MemoryUsed(), 0u);
    EXPECT_EQ(other.ObjectCount(), 0);

    // A process that is gone, or a status without the figures, gives no task.
    EXPECT_FALSE(rb::LinuxSystemInfo(tree.Root(), {}, 4343).Task().has_value());
    // A readable status is not enough: an unparsable stat alone makes Task empty.
    tree.Write(QStringLiteral("proc/4242/stat"), "garbage");
    EXPECT_FALSE(other.Task().has_value());
}

TEST_F(ReportSourcesTest, ThisProcessReadsItsOwnFigures) {
    rb::LinuxSystemInfo real;  // the real /proc
    // The real command line must name this test binary.
    EXPECT_TRUE(real.CommandLine().contains(QStringLiteral("os_report_sources_test")))
        << real.CommandLine().toStdString();
    const auto task = real.Task();
    ASSERT_TRUE(task.has_value());
    EXPECT_GT(task->residentBytes, 0);
    EXPECT_GE(task->virtualBytes, task->residentBytes);
    EXPECT_GE(task->maxResidentBytes, task->residentBytes * 0.5);
    EXPECT_GE(task->pageIns, 0);
    EXPECT_GE(real.ProcessorCount(), 1);
    // A default-built instance must agree with sysconf on online processors.
    EXPECT_EQ(rb::LinuxSystemInfo().ProcessorCount(),
              static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_FALSE(self.Task().has_value());  // the fake tree has no proc/self
}

TEST_F(ReportSourcesTest, MemoryPagesFromMeminfo) {
    // Without proc/meminfo there are no statistics.
    EXPECT_FALSE(self.MemoryStatistics().has_value());
    const long page = sysconf(_SC_PAGESIZE);
    tree.Write(
        QStringLiteral("proc/meminfo"),
        "MemTotal:       16000000 kB\nMemFree:         400000 kB\nActive:         3000000 kB\n"
        "Inactive:       2000000 kB\nActive(anon):    100 kB\nUnevictable:        100 kB\n"
        "SUnreclaim:      200000 kB\nKernelStack:      20000 kB\nPageTables:       40000 kB\n");
    const auto vm = self.MemoryStatistics();
    ASSERT_TRUE(vm.has_value());
    EXPECT_EQ(vm->pageSize, page);
    // Each kB figure becomes bytes and is divided by the page size; with 4096-byte pages, 400000
    // kB gives 100000 free pages.
    EXPECT_EQ(vm->freePages, 400000LL * 1024 / page);
    EXPECT_EQ(vm->activePages, 3000000LL * 1024 / page);
    EXPECT_EQ(vm->inactivePages, 2000000LL * 1024 / page);
    // Wired pages sum Unevictable, SUnreclaim, KernelStack and PageTables, and Active(anon) must
    // not be mistaken for Active; with 4096-byte pages this is 260100 kB, or 65025 pages.
    EXPECT_EQ(vm->wiredPages, (100LL + 200000 + 20000 + 40000) * 1024 / page);

    rb::LinuxSystemInfo real;
    ASSERT_TRUE(real.MemoryStatistics().has_value());
    EXPECT_GT(real.MemoryStatistics()->freePages, 0);
}

// A getifaddrs list made by hand: lo and eth0 with IPv4, eth0 with a second IPv4 address and a
// packet entry, wlan0 with IPv6 only.
struct FakeIfaddrs {
    // Rebuilt by List on each call, so pointers handed out earlier point into the old vector after
    // a later List.
    std::vector<ifaddrs> entries;
    // Entries refer to these by index; a push_back may move them, which is why pointers are made
    // only in List.
    std::vector<sockaddr_storage> addresses;

    void In(const char* text) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        inet_pton(AF_INET, text, &in.sin_addr);
        Keep(&in, sizeof in);
    }
    void In6() {
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        Keep(&in6, sizeof in6);
    }
    void Link(std::initializer_list<unsigned char> mac) {
        sockaddr_ll ll{};
        ll.sll_family = AF_PACKET;
        // The hardware address length comes from the number of bytes given.
        ll.sll_halen = static_cast<unsigned char>(mac.size());
        std::copy(mac.begin(), mac.end(), ll.sll_addr);
        Keep(&ll, sizeof ll);
    }
    // Entries refer to addresses by index; List() makes the pointers once all are kept.
    void Keep(const void* address, std::size_t size) {
        sockaddr_storage storage{};
        std::memcpy(&storage, address, size);
        addresses.push_back(storage);
    }
    // An index of -1 means no address or no mask for that entry.
    void Add(const char* name, int address, int mask) { order.push_back({name, address, mask}); }

    struct Entry {
        const char* name;
        int address;
        int mask;
    };
    std::vector<Entry> order;

    const ifaddrs* List() {
        // Every entry is reset before filling, so fields not set below stay zero.
        entries.assign(order.size(), ifaddrs{});
        for (std::size_t i = 0; i < order.size(); ++i) {
            // ifa_name is a plain char* in the struct, hence the cast; the names are string
            // literals and are never written.
            entries[i].ifa_name = const_cast<char*>(order[i].name);
            entries[i].ifa_addr = order[i].address < 0
                                      ? nullptr
                                      : reinterpret_cast<sockaddr*>(&addresses[order[i].address]);
            entries[i].ifa_netmask = order[i].mask < 0
                                         ? nullptr
                                         : reinterpret_cast<sockaddr*>(&addresses[order[i].mask]);
            // Entries are chained in the order added; the last one ends the list.
            entries[i].ifa_next = i + 1 < order.size() ? &entries[i + 1] : nullptr;
        }
        return entries.data();
    }
};

TEST(ReportSourcesNetwork, IPv4EntriesWithMacAndMask) {
    FakeIfaddrs f;
    f.In("127.0.0.1");                             // 0
    f.In("255.0.0.0");                             // 1
    f.Link({0, 0, 0, 0, 0, 0});                    // 2
    f.In("192.168.1.20");                          // 3
    f.In("255.255.255.0");                         // 4
    f.Link({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e});  // 5
    f.In("10.0.0.7");                              // 6
    f.In6();                                       // 7
    f.Add("lo", 2, -1);
    // The packet entries come first and carry each interface's MAC, which the later IPv4 entries
    // of the same name are expected to show.
    f.Add("eth0", 5, -1);
    f.Add("lo", 0, 1);
    f.Add("eth0", 3, 4);
    f.Add("eth0", 6, -1);  // no mask
    f.Add("wlan0", 7, -1);
    f.Add("tun0", -1, -1);  // no address at all
    const QList<rb::NetworkInterfaceInfo> found = rb::LinuxSystemInfo::InterfacesOf(f.List());
    // Only the three IPv4 entries count: packet, IPv6 and address-less entries yield nothing.
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].ipAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(found[0].macAddress, QStringLiteral("00:00:00:00:00:00"));
    EXPECT_EQ(found[0].subnetMask, QStringLiteral("255.0.0.0"));
    EXPECT_EQ(found[1].ipAddress, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(found[1].macAddress, QStringLiteral("00:1a:2b:3c:4d:5e"));
    EXPECT_EQ(found[1].subnetMask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(found[2].ipAddress, QStringLiteral("10.0.0.7"));
    // A missing netmask gives an empty mask string.
    EXPECT_EQ(found[2].subnetMask, QString());
    EXPECT_TRUE(rb::LinuxSystemInfo::InterfacesOf(nullptr).isEmpty());

    // The real machine has at least its loopback.
    bool loopback = false;
    for (const auto& i : rb::LinuxSystemInfo().NetworkInterfaces())
        loopback = loopback || i.ipAddress == QLatin1String("127.0.0.1");
    EXPECT_TRUE(loopback);
}

TEST(ReportSourcesEnvironment, EmailComesFromTheEnvironment) {
    // EMAIL is saved here and restored at the end so other tests see the environment unchanged.
    const QByteArray saved = qgetenv("EMAIL");
    qunsetenv("EMAIL");
    EXPECT_FALSE(rb::LinuxSystemInfo().UserEmailAddress().has_value());
    // A value of only blanks counts as no address.
    qputenv("EMAIL", "  ");
    EXPECT_FALSE(rb::LinuxSystemInfo().UserEmailAddress().has_value());
    qputenv("EMAIL", "jane@example.org");
    EXPECT_EQ(rb::LinuxSystemInfo().UserEmailAddress(), QStringLiteral("jane@example.org"));
    if (saved.isNull())
        qunsetenv("EMAIL");
    else
        qputenv("EMAIL", saved);
}

TEST(ReportSourcesFacade, PluginCallsAskTheInstalledSource) {
    FakeSystemInfo fake;
    // The fake stays installed only while `scope` lives.
    ScopedSystemInfo scope(fake);
    EXPECT_EQ(rb::SystemInformationMBS::UserName(), fake.userName);
    EXPECT_EQ(rb::SystemInformationMBS::ComputerName(), fake.computerName);
    EXPECT_EQ(rb::SystemInformationMBS::OSName(), fake.osName);
    // With argument 0 the installed source must answer 4.
    EXPECT_EQ(rb::SystemInformationMBS::ProcessorCount(0), 4);
}

}  // namespace
