/*
 * Builds a text line of the player's fields and global flags for a frame, then hashes that line,
 * the random seed and the fields of each object in the list with zlib's CRC-32, so two runs that
 * match frame by frame give equal checksums.
 */
#include "app/trace.h"

#include <zlib.h>

#include <cstdio>

#include "game/objects.h"
#include "game/random.h"
#include "game/state.h"

namespace app {

uint32_t state_checksum(int64_t frame) {
    using namespace game;
    std::string state = trace_line(frame);
    char more[96];
    std::snprintf(more, sizeof more, " seed=%u", rand_seed);
    state += more;
    // Walks the list from NKBEG along NEXT; empty items are skipped and add nothing.
    for (oopobjs::PLIST p = NKBEG; p != nullptr; p = p->NEXT) {
        const oopobjs::TOBJS* o = p->ITEM.get();
        if (!o) continue;
        // Objects that are not TOBJMOV give 0 for both speed fields.
        const auto* moving = dynamic_cast<const oopobjs::TOBJMOV*>(o);
        std::snprintf(more, sizeof more, " %d,%d,%d,%d,%d,%d,%d", o->NX, o->NY, o->FLP, o->NRX, o->TIMEO,
                      moving ? moving->NDX : 0, moving ? moving->NDY : 0);
        state += more;
    }
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(state.data()), static_cast<uInt>(state.size())));
}

std::string trace_line(int64_t frame) {
    using namespace game;
    const DATA1& p = PLAYER;
    char buffer[512];
    // Flags print as 0 or 1; snprintf cuts off anything past 511 characters.
    std::snprintf(buffer, sizeof buffer,
                  "frame=%lld VX=%d VY=%d VDX=%d VDY=%d FLIP=%d DRX=%d SAFE=%d GUYS=%d L0=%d L1=%d L2=%d "
                  "SCORE=%ld TURN=%d BLOWN=%d UP=%d BLV=%d SPEED=%d PAUSED=%d objects=%ld",
                  static_cast<long long>(frame), p.VX, p.VY, p.VDX, p.VDY, p.FLIP, p.DRX, p.SAFE, p.GUYS,
                  p.LVLS[0], p.LVLS[1], p.LVLS[2], static_cast<long>(p.SCORE), p.TURN ? 1 : 0, p.BLOWN ? 1 : 0,
                  UP, BLV, SPEED ? 1 : 0, PAUSED ? 1 : 0, static_cast<long>(object_count()));
    return buffer;
}

}  // namespace app
