#include "app/trace.h"

#include <cstdio>

#include "game/objects.h"
#include "game/state.h"

namespace app {

std::string trace_line(int64_t frame) {
    using namespace game;
    const DATA1& p = PLAYER;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "frame=%lld VX=%d VY=%d VDX=%d VDY=%d FLIP=%d DRX=%d SAFE=%d GUYS=%d L0=%d L1=%d L2=%d "
                  "SCORE=%ld TURN=%d BLOWN=%d UP=%d BLV=%d SPEED=%d PAUSED=%d objects=%ld",
                  static_cast<long long>(frame), p.VX, p.VY, p.VDX, p.VDY, p.FLIP, p.DRX, p.SAFE, p.GUYS,
                  p.LVLS[0], p.LVLS[1], p.LVLS[2], static_cast<long>(p.SCORE), p.TURN ? 1 : 0, p.BLOWN ? 1 : 0,
                  UP, BLV, SPEED ? 1 : 0, PAUSED ? 1 : 0, static_cast<long>(object_count()));
    return buffer;
}

}  // namespace app
