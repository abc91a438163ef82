#pragma once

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
    std::optional<quint32> cpuFamily = 0x5490B78C;  // Sandy Bridge
    bool supports64 = true;
    std::optional<int> openclCount = 1;
    std::optional<rb::VolumeSizeKB> volume = rb::VolumeSizeKB{500000000, 120000000};

    // What the code under test asked for last.
    qint64 lastOpenCLMask = -1;
    QString lastVolumePath;

    QString ModelIdentifier() override { return model; }
    double CpuSpeedHz() override { return cpuHz; }
    double PhysicalRamBytes() override { return ramBytes; }
    qint64 VideoRamBytes() override { return vramBytes; }
    std::optional<quint32> CpuFamily() override { return cpuFamily; }
    bool CpuSupports64Bit() override { return supports64; }
    std::optional<int> OpenCLDeviceCount(qint64 typeMask) override {
        lastOpenCLMask = typeMask;
        return openclCount;
    }
    std::optional<rb::VolumeSizeKB> VolumeSize(const QString& path) override {
        lastVolumePath = path;
        return volume;
    }
};

// Installs `info` as rb::CurrentSystemInfo() for its lifetime; the other services stay.
class ScopedSystemInfo {
  public:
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
