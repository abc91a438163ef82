// libFuzzer entry point for the HTTP reply reader; see CMakeLists.txt for how to build and run it.
#include "fuzz/HttpReplyCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!HttpReplyInputHolds(data, size)) __builtin_trap();
    return 0;
}
