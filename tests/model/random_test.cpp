#include "model/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, FirstResultsFromSeedOneAreTheClassicSequence) {
    zelkrin::internal::Random random;  // state 1 before any seeding
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(random.rand(), value);
}

TEST(Random, ReseedingRepeatsTheStreamAndStateWrapsModulo2To32) {
    zelkrin::internal::Random random{0xFFFFFFFFu};
    const int first = random.rand();
    const int second = random.rand();
    // 0xFFFFFFFF * 214013 + 2531011 wraps to 2316998 modulo 2^32, and 2316998 >> 16 is 35.
    EXPECT_EQ(first, 35);
    EXPECT_EQ(second, 29739);
    random.srand(0xFFFFFFFFu);
    EXPECT_EQ(random.rand(), first);
    EXPECT_EQ(random.rand(), second);
}

TEST(Random, UnitValueUsesTheLowTenBitsAndReachesBothEnds) {
    zelkrin::internal::Random random{1};
    EXPECT_DOUBLE_EQ(random.unitRandom(), 41 / 1023.0);
    EXPECT_DOUBLE_EQ(random.unitRandom(), (18467 & 1023) / 1023.0);

    bool sawZero = false;
    bool sawOne = false;
    random.srand(12345);
    for (int i = 0; i < 200000; ++i) {
        const double u = random.unitRandom();
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 1.0);
        sawZero |= u == 0.0;
        sawOne |= u == 1.0;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawOne);
}

// A result is bits 16 to 30 of the state: where the state's top bit is set, it must not
// show in the result. The first results of these seeds, two of them with the top bit set
// (which would give 49017 and 65343).
TEST(Random, ResultsLeaveOutTheStatesTopBit) {
    const struct {
        std::uint32_t seed;
        int first;
        bool topBit;
    } cases[] = {{0, 38, false},
                 {2097146, 32691, false},
                 {3145719, 16249, true},
                 {4194292, 32575, true},
                 {5242865, 16133, false}};
    for (const auto& c : cases) {
        zelkrin::internal::Random random{c.seed};
        EXPECT_EQ(random.rand(), c.first) << c.seed;
        EXPECT_EQ((random.state >> 31) != 0, c.topBit) << c.seed;
    }
    int topBitSet = 0;
    for (std::uint32_t seed = 0; seed < 4096; ++seed) {
        zelkrin::internal::Random random{seed * 1048573u};
        ASSERT_LE(random.rand(), 32767) << seed;
        topBitSet += (random.state >> 31) != 0;
    }
    EXPECT_GT(topBitSet, 1000);
}

}  // namespace
