#include <gtest/gtest.h>

#include <cstdint>

#include "base/memory.h"

TEST(MemoryDeathTest, AnArrayThatCannotBeHadEndsTheProgramWithAMessage) {
    // More than any machine has: the allocation fails, and the program says
    // so instead of going on with a null pointer.
    EXPECT_EXIT(checked_calloc(std::size_t{1} << 40, std::size_t{1} << 20, "the lattice"),
                testing::ExitedWithCode(1), "xprismoire: out of memory for the lattice");
}
