#include "model/random.h"

namespace zelkrin {

namespace {
std::uint32_t randomState = 1;
}

void srand(std::uint32_t seed) {
    randomState = seed;
}

int rand() {
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 32767u);
}

double unitRandom() {
    return (rand() & 1023) / 1023.0;
}

}  // namespace zelkrin
