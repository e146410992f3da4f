/*
 * Checks how a failure is worded and how it reaches the hook, either from an exception that
 * escapes a guarded function or from std::terminate. The hook is shared by all threads, so a test
 * that replaces it either puts the old one back or runs in a death test's child process. An empty
 * location or message drops out of the text together with its separator.
 */
#include "mv-core/src/base/panic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

namespace mv_core::panic {
namespace {

TEST(PanicInfo, DescriptionPutsTheMessageOnTheNextLine) {
    EXPECT_EQ((PanicInfo{"a.cpp:3:7", "boom"}).description(), "panicked at a.cpp:3:7:\nboom");
    EXPECT_EQ((PanicInfo{"a.cpp:3:7", ""}).description(), "panicked at a.cpp:3:7:");
    EXPECT_EQ((PanicInfo{"", "boom"}).description(), "boom");
}

TEST(RunGuarded, ReportsEscapedExceptionsAndEndsTheThreadCleanly) {
    std::vector<std::string> seen;
    Hook previous = take_hook();
    set_hook([&](const PanicInfo& info) { seen.push_back(info.message); });
    // Joined before the next run, so that two threads never append to seen at once.
    std::thread([] { run_guarded([] { throw std::runtime_error("in thread"); }); }).join();
    run_guarded([] { throw 42; });
    run_guarded([] {});
    // The test's hook refers to the local seen, so it must be replaced before seen goes out of
    // scope.
    set_hook(std::move(previous));
    EXPECT_EQ(seen, (std::vector<std::string>{"in thread", "unknown exception"}));
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
TEST(PanicDeathTest, TerminateReportsThenRunsThePreviousHandler) {
    EXPECT_DEATH(
        {
            set_hook([](const PanicInfo& info) {
                std::fprintf(stderr, "hooked: %s\n", info.message.c_str());
            });
            install_terminate_handler();
            try {
                throw std::runtime_error("fatal");
            } catch (...) {
                // Called inside the catch block, while the exception is still current and its text
                // can be read.
                std::terminate();
            }
        },
        "hooked: fatal\n(.|\n)*terminate called after throwing");
}
#endif

}  // namespace
}  // namespace mv_core::panic
