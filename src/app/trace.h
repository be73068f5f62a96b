// The trace: one line of the game's state per frame, for comparing runs.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// The trace line of a frame: frame=F VX=.. and so on, as the game state stands.
std::string trace_line(int64_t frame);

// A checksum of the game's state at the end of a frame: the player, the random generator and every object.
uint32_t state_checksum(int64_t frame);

}  // namespace app
