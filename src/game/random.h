// The game's one random generator, seeded once at start-up (from the clock, or --seed).
#pragma once

#include <cstdint>

namespace game {

extern uint32_t RANDSEED;

void RANDOMIZE_FROM(uint32_t seed);
// A random integer in 0 .. N - 1 (0 when N is 0 or less).
int16_t RANDOM(int16_t N);
// A uniform real in [0, 1).
double RANDOMREAL();

}  // namespace game
