#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/ui/Application.h"
#include "support/ProcessLimit.h"

namespace {

// In a process of its own, with no thread to be had (the user's process limit reached): the
// start-up still makes the application, as the threads it starts are only a head start.
[[noreturn]] void StartUnderProcessLimit() {
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(1);
    };
    rlimit limit{};
    if (const char* why = HoldWithNoThreadToBeHad(limit)) fail(why);
    try {
        int argc = 0;
        rb::RuntimeInit(argc, nullptr);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    if (QCoreApplication::instance() == nullptr) fail("no application");
    std::fflush(nullptr);
    std::_Exit(0);
}

TEST(RuntimeInitTest, NoThreadToBeHadStillStartsTheApplication) {
    if (!ProcessLimitCanHold()) GTEST_SKIP() << "no process limit can hold here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartUnderProcessLimit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
