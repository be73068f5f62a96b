// Brightness: an offset BLV (-20..20) on every colour of the game palette DAC, which itself never changes.
#pragma once

#include <cstdint>

namespace game {

// Adds A to a 6-bit colour component, kept within 0..63.
void FINC(uint8_t& I, int8_t A);
// The + and - keys: one step a frame each, the palette recomputed from DAC and sent when BLV changes.
void BRIGHTCHECK();

}  // namespace game
