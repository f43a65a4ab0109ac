// The program's pseudo-random sequence: the draws of glibc's rand for the
// same seed, one sequence per seed, and the state all in the record.
#include <gtest/gtest.h>

#include "base/random.h"

#include <cstdlib>
#include <set>
#include <vector>

namespace {

std::vector<int> draws(std::uint32_t seed, int n) {
    RandomSequence r;
    seed_random(r, seed);
    std::vector<int> out(static_cast<std::size_t>(n));
    for (int& v : out) v = next_random(r);
    return out;
}

}  // namespace

#ifdef __GLIBC__
// The sequence the program drew from before it kept its own: every seed
// but 0 gives what srand and rand give, the ends of the range included.
TEST(RandomSequence, DrawsWhatGlibcsRandDrawsForTheSameSeed) {
    for (std::uint32_t seed : {1u, 2u, 42u, 20261218u, 2147483647u, 2147483648u, 4294967294u, 4294967295u}) {
        SCOPED_TRACE(seed);
        std::vector<int> ours = draws(seed, 2000);
        std::srand(seed);
        std::size_t differing = 0;
        for (int v : ours) differing += v != std::rand();
        EXPECT_EQ(differing, 0u);
    }
}
#endif

TEST(RandomSequence, OneSeedOneSequence) {
    EXPECT_EQ(draws(42, 1000), draws(42, 1000));
    // glibc takes 0 as 1; here every seed, 0 and 1 included, is its own.
    std::set<std::vector<int>> seen;
    for (std::uint32_t seed : {0u, 1u, 2u, 42u, 43u, 2147483647u, 2147483648u, 4294967295u})
        EXPECT_TRUE(seen.insert(draws(seed, 8)).second) << seed;
    for (int v : draws(0, 1000)) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, max_random_draw);
    }
}

// Two records are two sequences: drawing from one leaves the other where
// it was, and a copy goes on as the original does.
TEST(RandomSequence, TheStateIsTheRecordsAlone) {
    RandomSequence a, b;
    seed_random(a, 7);
    seed_random(b, 7);
    for (int i = 0; i < 100; ++i) next_random(a);
    RandomSequence c = a;
    EXPECT_EQ(next_random(b), draws(7, 1).front());
    EXPECT_EQ(next_random(a), next_random(c));
    for (int n : {1, 2, 18, 1000}) {
        RandomSequence d = a;
        EXPECT_EQ(random_below(a, n), next_random(d) % n) << n;
    }
}
