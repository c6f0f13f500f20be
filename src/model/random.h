// The program's own pseudo-random stream: a 32-bit linear congruential generator,
// so that the same seed gives the same toadstools on every platform.
#pragma once

#include <cstdint>

namespace zelkrin {

// Sets the state; before any call the state is 1.
void srand(std::uint32_t seed);

// Advances the state and returns a value in 0 ... 32767.
int rand();

// One rand() result reduced to ten bits and scaled to [0, 1], both ends reachable.
double unitRandom();

}  // namespace zelkrin
