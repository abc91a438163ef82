#pragma once

#include <signal.h>

#include <cstddef>
#include <utility>

namespace rb {

// An alternate signal stack for the calling thread while this object lives, so that a fault
// that used up the thread's own stack (a runaway recursion) still reaches its signal handler.
// The stack before it (none, or a sanitizer's) is put back when the object goes. Every thread
// that our code starts runs its work inside one (see WithSignalStack).
class ThreadSignalStack {
  public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

    bool Installed() const { return memory_ != nullptr; }

  private:
    stack_t previous_{};  // before memory_: Install fills it in
    void* memory_ = nullptr;
};

// Gives the calling thread an alternate signal stack that is never taken back: for the main
// thread, whose handlers may run until the very end of the process. Once per thread.
void KeepSignalStackForLife();

// Usable room of each alternate stack: the crash handler forks and captures the stack there.
inline constexpr size_t kSignalStackSize = 256 * 1024;

// `work` wrapped so that it runs with its own alternate signal stack: the body to give a
// std::thread or std::jthread of ours.
template <class Work>
auto WithSignalStack(Work work) {
    return [work = std::move(work)]() mutable {
        const ThreadSignalStack stack;
        return work();
    };
}

}  // namespace rb
