#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/memory.h"

TEST(MemoryDeathTest, AnArrayThatCannotBeHadEndsTheProgramWithAMessage) {
    // More than any machine has: the allocation fails, and the program says
    // so instead of going on with a null pointer.
    EXPECT_EXIT(checked_calloc(std::size_t{1} << 40, std::size_t{1} << 20, "the lattice"),
                testing::ExitedWithCode(1), "xprismoire: out of memory for the lattice");
}

// More than any machine has, asked of operator new: the run ends with the
// line and status 1, not through an uncaught std::bad_alloc's abort; and
// where a failure is an answer, the caller gets the exception.
TEST(MemoryDeathTest, AFailedAllocationEndsTheRunWithALineUnlessItMayFail) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's operator new reports the failure itself";
#endif
    const std::size_t too_much = std::size_t{1} << 50;
    EXPECT_EXIT(
        {
            end_when_memory_runs_out();
            std::vector<char> huge(too_much);
            std::_Exit(huge.empty() ? 3 : 4);
        },
        testing::ExitedWithCode(1), "^xprismoire: out of memory: .*\n$");
    EXPECT_EXIT(
        {
            end_when_memory_runs_out();
            bool thrown = false;
            {
                AllocationsMayFail may_fail;
                try {
                    std::vector<char> huge(too_much);
                } catch (const std::bad_alloc&) {
                    thrown = true;
                }
            }
            std::_Exit(thrown && std::get_new_handler() ? 0 : 5);
        },
        testing::ExitedWithCode(0), "");
}
