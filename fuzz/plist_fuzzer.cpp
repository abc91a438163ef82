// libFuzzer entry point for the property-list reader: the structure check and libplist behind
// it. See CMakeLists.txt for how to build and run it.
#include <cstddef>
#include <cstdint>

#include "platform/base/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy, as a file read would give: libplist's XML parser expects a terminating NUL.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)rb::ParsePlist(bytes);
    return 0;
}
