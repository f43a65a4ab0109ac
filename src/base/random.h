// The program's one pseudo-random sequence, a record handed to whatever
// draws from it: the elements made at start-up, their drift on every frame
// and the choice of an animation. Start-up seeds it once, from -seed or
// else from the clock, so that one seed gives one picture on any machine.
#pragma once

#include <cstdint>

// The sequence of glibc's rand, which the program drew from before it kept
// its own, so that a seed gives the elements it always gave: each word the
// sum of the words 31 and 3 places before it (modulo 2^32), a draw the
// word without its lowest bit. Seeding fills the 31 words by the Lehmer
// step (16807 times the last, modulo 2^31 - 1) from the seed and throws
// the first 310 draws away. Unlike glibc's, seed 0 is not taken as 1: every
// seed gives a sequence of its own.
struct RandomSequence {
    static constexpr int lag = 31, short_lag = 3;
    std::uint32_t words[lag] = {};
    int next = short_lag;  // the word the next draw replaces
};

// Largest draw: a draw is from 0 to this, as rand's.
constexpr int max_random_draw = 2147483647;

void seed_random(RandomSequence& r, std::uint32_t seed);
int next_random(RandomSequence& r);
// The next draw modulo n (n at least 1): from 0 to n - 1.
int random_below(RandomSequence& r, int n);
