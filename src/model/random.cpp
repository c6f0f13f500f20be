#include "model/random.h"

namespace zelkrin {

int Random::rand() {
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
}

double Random::unitRandom() {
    return (rand() & 1023) / 1023.0;
}

}  // namespace zelkrin
