/*
 * Checks the generator against an independent wide-integer model, then its reseeding, range and
 * separation from the C library. Each test seeds first because the draws share static state.
 */
#include "truss/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The generator written out by hand: seeding sets the state and advances it once; each draw advances it
// (× 22695477 + 1 modulo 2^32) and keeps bits 16 to 30.
std::vector<int> byHand(std::uint32_t seed, int count) {
    // State stays below 2^32 and the multiplier below 2^25, so the product fits in 64 bits before
    // the modulo. Seed 1 gives 22695478, whose bits would read 346; that value is never returned,
    // and the first draw is 130.
    std::uint64_t state = (static_cast<std::uint64_t>(seed) * 22695477u + 1u) % 4294967296u;
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        state = (state * 22695477u + 1u) % 4294967296u;
        values.push_back(static_cast<int>((state / 65536u) % 32768u));
    }
    return values;
}

std::vector<int> draws(std::uint32_t seed, int count) {
    kelo::Random::srand(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(kelo::Random::rand());
    return values;
}

TEST(Random, FirstDrawsAfterSeedOne) {
    EXPECT_EQ(draws(1, 5), (std::vector<int>{130, 10982, 1090, 11656, 7117}));
    EXPECT_EQ(draws(1, 1000), byHand(1, 1000));
}

// Seed 0 advances to state 1, so its first draw is 346; the last seed is the largest 32-bit value.
TEST(Random, MatchesTheFormulaForSeedsAcrossTheRange) {
    for (std::uint32_t seed : {0u, 2u, 5u, 12345u, 2147483647u, 4294967295u})
        EXPECT_EQ(draws(seed, 200), byHand(seed, 200)) << "seed " << seed;
}

TEST(Random, ReseedingRepeatsTheSequence) {
    std::vector<int> first = draws(3, 50);
    // Leaves the state mid-sequence, so the repeat below must come from reseeding alone.
    draws(4, 17);
    EXPECT_EQ(draws(3, 50), first);
    EXPECT_NE(draws(4, 50), first);
}

TEST(Random, DrawsStayWithinRange) {
    kelo::Random::srand(7);
    int smallest = kelo::Random::max;
    int largest = 0;
    for (int i = 0; i < 100000; ++i) {
        int value = kelo::Random::rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kelo::Random::max);
        if (value < smallest) smallest = value;
        if (value > largest) largest = value;
    }
    EXPECT_EQ(kelo::Random::max, 32767);
    // About 30 of the 100000 draws should fall in each ten-value end band.
    EXPECT_LT(smallest, 10);
    EXPECT_GT(largest, 32757);
}

TEST(Random, UntouchedByTheCLibraryGenerator) {
    kelo::Random::srand(1);
    int a = kelo::Random::rand();
    std::srand(99);
    (void)std::rand();
    int b = kelo::Random::rand();
    EXPECT_EQ(a, 130);
    EXPECT_EQ(b, 10982);
}

}  // namespace
