/*
 * Holds one block mapped directly from the kernel and populated up front. Release swaps the
 * pointer out atomically, so only one caller unmaps it.
 */
#include "reporting/MemoryReserve.h"

#include <sys/mman.h>

MemoryReserve::~MemoryReserve() {
    Release();
}

void MemoryReserve::Take(size_t bytes) {
    Release();
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (block == MAP_FAILED) return;
    // The size is stored before the block, so a Release that sees the block reads its size.
    size_.store(bytes);
    block_.store(block);
}

void MemoryReserve::Release() noexcept {
    void* block = block_.exchange(nullptr);
    if (block != nullptr) munmap(block, size_.load());
}

MemoryReserve& BugReporterReserve() {
    // Never destroyed: a signal handler may release it while the process exits.
    static MemoryReserve* const reserve = new MemoryReserve();
    return *reserve;
}
