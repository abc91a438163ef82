/*
 * Stands in for every machine query: FakeSystemInfo answers each rb::SystemInfo call straight from
 * a public field a test may change beforehand. It notes the argument of the two queries that take
 * one. ScopedSystemInfo copies the current services, replaces only systemInfo and installs the
 * copy through rb::ScopedServices for its own lifetime. The info is kept by pointer, so it must
 * outlive the scope.
 */
#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "platform/base/Services.h"
#include "platform/base/SystemInfo.h"

// A machine made of public fields. The defaults describe a machine that passes every
// readiness test (a 2011 MacBook Pro with a 500 GB disk).
class FakeSystemInfo : public rb::SystemInfo {
  public:
    QString model = QStringLiteral("MacBookPro8,2");
    double cpuHz = 2.4e9;
    double ramBytes = 4.0 * 1024 * 1024 * 1024;
    qint64 vramBytes = qint64(512) * 1024 * 1024;
    // A test sets std::nullopt here to model a machine whose CPU family cannot be read.
    std::optional<quint32> cpuFamily = 0x5490B78C;  // Sandy Bridge
    bool supports64 = true;
    // std::nullopt makes OpenCLDeviceCount report no answer at all, as opposed to a count of zero.
    std::optional<int> openclCount = 1;
    std::optional<rb::VolumeSizeKB> volume = rb::VolumeSizeKB{500000000, 120000000};

    QString userName = QStringLiteral("Jane Appleseed");
    QString computerName = QStringLiteral("Jane's MacBook Pro");
    QString osName = QStringLiteral("Mac OS X");
    QString osVersion = QStringLiteral("10.8.5");
    int processorCount = 4;
    QString commandLine = QStringLiteral("/Applications/Kelvaro.app/Contents/MacOS/Kelvaro");
    quint64 memoryUsed = 3 * 1024 * 1024;
    int objectCount = 42;
    std::optional<rb::TaskInfo> task =
        rb::TaskInfo{50.0 * 1024 * 1024, 2.5 * 1024 * 1024 * 1024, 60.0 * 1024 * 1024, 1234};
    std::optional<rb::VMStatistics> vm = rb::VMStatistics{4096, 100000, 200000, 300000, 50000};
    QList<rb::NetworkInterfaceInfo> interfaces = {
        {QStringLiteral("127.0.0.1"), QStringLiteral("00:00:00:00:00:00"),
         QStringLiteral("255.0.0.0")},
        {QStringLiteral("192.168.1.20"), QStringLiteral("00:1a:2b:3c:4d:5e"),
         QStringLiteral("255.255.255.0")}};
    // Dates by path; a path not listed has none.
    QHash<QString, rb::FileDates> fileDates;
    std::optional<QString> email = QStringLiteral("jane@example.org");

    // What the code under test asked for last.
    qint64 lastOpenCLMask = -1;
    QString lastVolumePath;

    QString ModelIdentifier() override { return model; }
    double CpuSpeedHz() override { return cpuHz; }
    double PhysicalRamBytes() override { return ramBytes; }
    qint64 VideoRamBytes() override { return vramBytes; }
    std::optional<quint32> CpuFamily() override { return cpuFamily; }
    bool CpuSupports64Bit() override { return supports64; }
    // The answer is the same whatever mask is asked for; only the last mask is kept.
    std::optional<int> OpenCLDeviceCount(qint64 typeMask) override {
        lastOpenCLMask = typeMask;
        return openclCount;
    }
    // Every path gets the same volume; a test checks lastVolumePath to see which path was asked
    // about.
    std::optional<rb::VolumeSizeKB> VolumeSize(const QString& path) override {
        lastVolumePath = path;
        return volume;
    }
    QString UserName() override { return userName; }
    QString ComputerName() override { return computerName; }
    QString OSName() override { return osName; }
    QString OSVersionString() override { return osVersion; }
    int ProcessorCount() override { return processorCount; }
    QString CommandLine() override { return commandLine; }
    quint64 MemoryUsed() override { return memoryUsed; }
    int ObjectCount() override { return objectCount; }
    std::optional<rb::TaskInfo> Task() override { return task; }
    std::optional<rb::VMStatistics> MemoryStatistics() override { return vm; }
    QList<rb::NetworkInterfaceInfo> NetworkInterfaces() override { return interfaces; }
    // QHash::value gives a default-constructed FileDates for a path that was never listed.
    rb::FileDates DatesOfFile(const QString& path) override { return fileDates.value(path); }
    std::optional<QString> UserEmailAddress() override { return email; }
};

// Installs `info` as rb::CurrentSystemInfo() for its lifetime; the other services stay.
class ScopedSystemInfo {
  public:
    // services_ is declared before scope_, so it is built first and the scope installs a finished
    // copy; reordering the members would hand the scope an unbuilt object.
    explicit ScopedSystemInfo(rb::SystemInfo& info) : services_(With(info)), scope_(services_) {}

  private:
    static rb::Services With(rb::SystemInfo& info) {
        rb::Services services = rb::CurrentServices();
        services.systemInfo = &info;
        return services;
    }
    rb::Services services_;
    rb::ScopedServices scope_;
};
