#include "base/random.h"

// Once per coordinate per frame: no division on the way.
int next_random(RandomSequence& r) {
    constexpr int lag = RandomSequence::lag, short_lag = RandomSequence::short_lag;
    std::uint32_t& word = r.words[r.next];
    word += r.words[r.next >= short_lag ? r.next - short_lag : r.next + lag - short_lag];
    if (++r.next == lag) r.next = 0;
    return static_cast<int>(word >> 1);
}

int random_below(RandomSequence& r, int n) { return next_random(r) % n; }

void seed_random(RandomSequence& r, std::uint32_t seed) {
    constexpr std::int64_t modulus = 2147483647, multiplier = 16807;
    // Schrage's form of multiplier * word mod modulus, as glibc computes
    // it, with the seed read as a signed 32-bit word: seeds from 2^31 on
    // give what they give there. A chain begun at 0 would stay at 0.
    constexpr std::int64_t quotient = modulus / multiplier, remainder = modulus % multiplier;
    r.words[0] = seed;
    std::int64_t word = static_cast<std::int32_t>(seed);
    if (word == 0) word = 1;
    for (int i = 1; i < RandomSequence::lag; ++i) {
        word = multiplier * (word % quotient) - remainder * (word / quotient);
        if (word < 0) word += modulus;
        r.words[i] = static_cast<std::uint32_t>(word);
    }
    r.next = RandomSequence::short_lag;
    for (int i = 0; i < 10 * RandomSequence::lag; ++i) next_random(r);
}
