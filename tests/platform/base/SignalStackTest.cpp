#include <gtest/gtest.h>
#include <setjmp.h>
#include <signal.h>

#include <thread>
#include <vector>

#include "platform/base/SignalStack.h"

namespace {

thread_local sigjmp_buf t_recover;
volatile bool g_keepGoing = true;

void BackToTest(int) {
    siglongjmp(t_recover, 1);
}

__attribute__((no_sanitize("address", "undefined"), noinline)) int Recurse(int depth) {
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    if (g_keepGoing) return Recurse(depth + 1) + pad[0];
    return pad[0];
}

// A thread of ours whose stack runs out still reaches the SIGSEGV handler: the handler has a
// stack of its own to run on.
TEST(SignalStackTest, OverflowOnAThreadOfOursReachesTheHandler) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = BackToTest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    ASSERT_EQ(sigaction(SIGSEGV, &action, &previous), 0);

    bool handled = false;
    size_t size = 0;
    std::thread(rb::WithSignalStack([&] {
        stack_t current{};
        sigaltstack(nullptr, &current);
        size = (current.ss_flags & SS_DISABLE) != 0 ? 0 : current.ss_size;
        if (sigsetjmp(t_recover, 1) == 0) {
            Recurse(0);
        } else {
            handled = true;
        }
    })).join();
    sigaction(SIGSEGV, &previous, nullptr);

    EXPECT_TRUE(handled);
    EXPECT_EQ(size, rb::kSignalStackSize);
}

// The stack that a thread had before (a sanitizer gives every thread one) is its again
// afterwards, so whoever made it can still free it.
TEST(SignalStackTest, GivesBackTheStackThatWasThere) {
    std::thread([] {
        std::vector<char> memory(64 * 1024);
        void* own = memory.data();
        stack_t mine{};
        mine.ss_sp = own;
        mine.ss_size = memory.size();
        ASSERT_EQ(sigaltstack(&mine, nullptr), 0);
        {
            const rb::ThreadSignalStack stack;
            ASSERT_TRUE(stack.Installed());
            stack_t during{};
            sigaltstack(nullptr, &during);
            EXPECT_NE(during.ss_sp, own);
        }
        stack_t after{};
        sigaltstack(nullptr, &after);
        EXPECT_EQ(after.ss_sp, own);
        EXPECT_EQ(after.ss_size, memory.size());
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }).join();
}

}  // namespace
