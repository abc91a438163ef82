#include "platform/base/Runtime.h"

#include <malloc.h>

#include <atomic>

namespace rb {

namespace {
std::atomic<int> liveObjects{0};
}

LiveObject::LiveObject() {
    ++liveObjects;
}
LiveObject::LiveObject(const LiveObject&) {
    ++liveObjects;
}
LiveObject::~LiveObject() {
    --liveObjects;
}

namespace Runtime {

quint64 MemoryUsed() {
    // Small blocks in the arenas plus the large ones glibc maps on their own.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<quint64>(info.uordblks) + static_cast<quint64>(info.hblkhd);
}

int ObjectCount() {
    return liveObjects.load();
}

}  // namespace Runtime

}  // namespace rb
