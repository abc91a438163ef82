#include "platform/base/SignalStack.h"

#include <sys/mman.h>
#include <unistd.h>

namespace rb {

namespace {

size_t PageSize() {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 4096;
}

// The stack's memory with an inaccessible page below it, so a handler that overruns it faults
// instead of writing over whatever lies beneath. nullptr when no memory is left.
void* MapStack() {
    const size_t guard = PageSize();
    void* memory = mmap(nullptr, guard + kSignalStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    mprotect(memory, guard, PROT_NONE);
    return static_cast<char*>(memory) + guard;
}

void UnmapStack(void* stack) {
    const size_t guard = PageSize();
    munmap(static_cast<char*>(stack) - guard, guard + kSignalStackSize);
}

void* Install(stack_t* previous) {
    void* memory = MapStack();
    if (memory == nullptr) return nullptr;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kSignalStackSize;
    if (sigaltstack(&stack, previous) != 0) {
        UnmapStack(memory);
        return nullptr;
    }
    return memory;
}

}  // namespace

ThreadSignalStack::ThreadSignalStack() : memory_(Install(&previous_)) {}

ThreadSignalStack::~ThreadSignalStack() {
    if (memory_ == nullptr) return;
    // A stack that was in use when we took over is given back as it was; otherwise none.
    if ((previous_.ss_flags & SS_DISABLE) != 0 || previous_.ss_sp == nullptr) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    } else {
        previous_.ss_flags = 0;
        sigaltstack(&previous_, nullptr);
    }
    UnmapStack(memory_);
}

void KeepSignalStackForLife() {
    // Trivially destructible: nothing here is undone when the thread or the process ends.
    thread_local bool kept = false;
    if (kept) return;
    stack_t previous{};
    kept = Install(&previous) != nullptr;
}

}  // namespace rb
