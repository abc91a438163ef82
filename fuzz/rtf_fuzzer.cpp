// libFuzzer entry point for the RTF parser; see CMakeLists.txt for how to build and run it.
#include <cstddef>
#include <cstdint>

#include "platform/text/RtfParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // No copy: without a terminating NUL after the input, AddressSanitizer sees any read
    // past its end.
    const auto rtf =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)rb::ParseRtf(rtf);
    return 0;
}
