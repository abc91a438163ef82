#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

namespace rb {

// One OpenCL device; only its position in the list is known.
struct CLDeviceMBS {
    int Index = 0;
};

class OpenCLMBS {
  public:
    // The devices of the CL_DEVICE_TYPE_* mask (4 = GPU); empty when there are none or OpenCL
    // is missing; nullopt (a nil array) only when the OpenCL layer cannot be asked at all.
    static std::optional<std::vector<CLDeviceMBS>> AllDevices(qint64 typeMask);
};

}  // namespace rb
