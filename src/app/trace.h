// The trace: one line of the game's state per frame, for comparing runs.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// The trace line of a frame: frame=F VX=.. and so on, as the game state stands.
std::string trace_line(int64_t frame);

}  // namespace app
