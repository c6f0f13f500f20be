#include "model/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, FirstResultsFromSeedOneAreTheClassicSequence) {
    zelkrin::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(zelkrin::rand(), value);
}

TEST(Random, ReseedingRepeatsTheStreamAndStateWrapsModulo2To32) {
    zelkrin::srand(0xFFFFFFFFu);
    const int first = zelkrin::rand();
    const int second = zelkrin::rand();
    // 0xFFFFFFFF * 214013 + 2531011 wraps to 2316998 modulo 2^32, and 2316998 >> 16 is 35.
    EXPECT_EQ(first, 35);
    EXPECT_EQ(second, 29739);
    zelkrin::srand(0xFFFFFFFFu);
    EXPECT_EQ(zelkrin::rand(), first);
    EXPECT_EQ(zelkrin::rand(), second);
}

TEST(Random, UnitValueUsesTheLowTenBitsAndReachesBothEnds) {
    zelkrin::srand(1);
    EXPECT_DOUBLE_EQ(zelkrin::unitRandom(), 41 / 1023.0);
    EXPECT_DOUBLE_EQ(zelkrin::unitRandom(), (18467 & 1023) / 1023.0);

    bool sawZero = false;
    bool sawOne = false;
    zelkrin::srand(12345);
    for (int i = 0; i < 200000; ++i) {
        const double u = zelkrin::unitRandom();
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 1.0);
        sawZero |= u == 0.0;
        sawOne |= u == 1.0;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawOne);
}

}  // namespace
