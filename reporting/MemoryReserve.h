#pragma once

#include <atomic>
#include <cstddef>

// Memory held back for the report after a failure. It is mapped outside the allocator, so
// releasing it is safe inside a signal handler and does not depend on the heap's state.
class MemoryReserve {
  public:
    MemoryReserve() = default;
    ~MemoryReserve();
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;

    // Maps `bytes` of zero-filled, committed memory, releasing what was held before.
    void Take(size_t bytes);
    // Gives the memory back; async-signal-safe; nothing when none is held.
    void Release() noexcept;
    bool Held() const { return block_.load() != nullptr; }

  private:
    std::atomic<void*> block_{nullptr};
    std::atomic<size_t> size_{0};
};

// The one reserve of the process, taken by BugReporter::init and released by the first report.
MemoryReserve& BugReporterReserve();
