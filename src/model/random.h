// The program's own pseudo-random stream: a 32-bit linear congruential generator,
// so that the same seed gives the same toadstools on every platform. Each stream is a
// value of its own: two streams never meet.
#pragma once

#include <cstdint>

namespace zelkrin::internal {

struct Random {
    std::uint32_t state = 1;  // before any seeding

    // Sets the state.
    void srand(std::uint32_t seed) { state = seed; }

    // Advances the state and returns a value in 0 ... 32767. Unsigned arithmetic wraps
    // modulo 2^32, which is the generator's modulus.
    int rand() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 32767u);
    }

    // One rand() result reduced to ten bits and scaled to [0, 1], both ends reachable.
    double unitRandom() { return unitValue(rand()); }

    // The unit value of a rand() result.
    static double unitValue(int randResult) { return (randResult & 1023) / 1023.0; }
};

}  // namespace zelkrin::internal
