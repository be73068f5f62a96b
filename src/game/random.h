// The game's one random generator, seeded once at start-up (from the clock, or --seed).
#pragma once

#include <cstdint>

namespace game {

extern uint32_t rand_seed;

void randomize_from(uint32_t seed);
// A random integer in 0 .. N - 1 (0 when N is 0 or less).
int16_t random_below(int16_t N);
// A uniform real in [0, 1).
double random_real();

}  // namespace game
