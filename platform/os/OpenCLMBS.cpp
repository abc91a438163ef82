/*
 * Turns the current system info's device count into that many devices numbered from 0; an absent
 * count passes through as nullopt.
 */
#include "platform/os/OpenCLMBS.h"

#include "platform/base/SystemInfo.h"

namespace rb {

std::optional<std::vector<CLDeviceMBS>> OpenCLMBS::AllDevices(qint64 typeMask) {
    const auto count = CurrentSystemInfo().OpenCLDeviceCount(typeMask);
    if (!count) return std::nullopt;
    std::vector<CLDeviceMBS> devices;
    for (int i = 0; i < *count; ++i) devices.push_back(CLDeviceMBS{i});
    return devices;
}

}  // namespace rb
