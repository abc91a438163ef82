// libFuzzer entry point for the appcast parser; see CMakeLists.txt for how to build and run it.
#include <cstddef>
#include <cstdint>

#include "platform/update/Appcast.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto xml =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const rb::AppcastParseResult result = rb::ParseAppcast(xml);
    // The rest of what a check does with a feed.
    if (const auto newest = rb::NewestItem(result.items)) (void)newest->DownloadPage();
    return 0;
}
