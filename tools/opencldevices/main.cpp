// OpenCLDevices [mask]: prints how many OpenCL devices of the CL_DEVICE_TYPE_* mask (default 4,
// the GPUs) the installed platforms offer, as a decimal number and a newline, and exits with 0.
// Kelvaro asks through this program so that a driver's start-up time and memory stay out of its
// own process; anything but that one line and exit code 0 counts there as no device.
#include <CL/cl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

cl_uint CountDevices(cl_device_type mask) {
    cl_uint platformCount = 0;
    // Without any installed ICD the loader answers CL_PLATFORM_NOT_FOUND_KHR (-1001).
    if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0) return 0;
    std::vector<cl_platform_id> platforms(platformCount);
    if (clGetPlatformIDs(platformCount, platforms.data(), nullptr) != CL_SUCCESS) return 0;
    cl_uint count = 0;
    for (cl_platform_id platform : platforms) {
        cl_uint devices = 0;
        // CL_DEVICE_NOT_FOUND and every other failure leave `devices` at 0.
        if (clGetDeviceIDs(platform, mask, 0, nullptr, &devices) == CL_SUCCESS) count += devices;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    cl_device_type mask = CL_DEVICE_TYPE_GPU;
    if (argc > 1) {
        char* end = nullptr;
        mask = std::strtoull(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0') return 2;
    }
    std::printf("%u\n", CountDevices(mask));
    std::fflush(stdout);
    // Drivers' exit handlers have been seen to take long; the answer is out already.
    _exit(0);
}
