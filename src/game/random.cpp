#include "game/random.h"

namespace game {

uint32_t rand_seed = 0;

void randomize_from(uint32_t seed) { rand_seed = seed; }

// A 32-bit linear congruential step; the draw keeps the high bits, which are the well mixed ones.
static uint32_t next_seed() {
    rand_seed = rand_seed * 134775813u + 1u;
    return rand_seed;
}

int16_t random_below(int16_t N) {
    uint32_t s = next_seed();
    if (N <= 0) return 0;
    return static_cast<int16_t>((static_cast<uint64_t>(s) * static_cast<uint32_t>(N)) >> 32);
}

double random_real() { return next_seed() / 4294967296.0; }

}  // namespace game
