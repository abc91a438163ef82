#pragma once

#include <QtGlobal>

// Figures of the framework's run time in this process.
namespace rb::Runtime {

// Bytes the allocator has handed out and not yet taken back.
quint64 MemoryUsed();
// Live framework objects: windows, controls, timers, sockets and pictures.
int ObjectCount();

}  // namespace rb::Runtime

namespace rb {

// A member that makes its owner count in Runtime::ObjectCount() while it lives.
class LiveObject {
  public:
    LiveObject();
    LiveObject(const LiveObject&);
    LiveObject& operator=(const LiveObject&) = default;
    ~LiveObject();
};

}  // namespace rb
