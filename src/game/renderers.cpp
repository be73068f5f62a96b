#include "game/renderers.h"

#include "game/objects.h"
#include "game/screen.h"
#include "game/state.h"
#include "vgakern/vgakern.h"

namespace game {

PMYMORPH MYMORPH;
PMYCYCLE MYCYCLE;

int16_t TMYMORPH::GEOMAP(int16_t X, int16_t Y) {
    // The renderer asks only for cells of its map; a map set up larger than the grid reads as empty.
    if (X < 0 || X >= map_columns || Y < 0 || Y >= map_rows) return 0;
    return MAP[Y][X];
}

void TMYMORPH::PLACEGEO(int16_t X, int16_t Y, int16_t GEONUM, gmorph::geo_table) {
    // 0 and numbers past the loaded tiles leave the background showing.
    if (GEONUM < 1 || GEONUM > GEO_COUNT || GEONUM > max_tiles) return;
    const vgakern::PIMAGE& tile = GPIC[GEONUM - 1];
    if (!tile) return;
    if (SPEED)
        vgakern::FBITDRAW(static_cast<uint16_t>(X), static_cast<uint16_t>(Y), *tile);
    else
        vgakern::FASTWPUT(X, Y, *tile);
}

void TMYMORPH::PRE_MAP() {
    STROBE();
    vgakern::SETPAGEACTIVE(2);
    if (SPEED) {
        if (MYCYCLE) MYCYCLE->DOCYCLE(3, 2, 2);
        DRAWITEMS(false);
        DRAWPERSON();
    } else {
        vgakern::FASTWMATTE(13, 20, 300, 147, vgakern::PAGES[3], vgakern::PAGES[2]);
    }
}

void TMYMORPH::POST_MAP() {
    if (!SPEED) {
        DRAWITEMS(false);
        DRAWPERSON();
    }
    DRAWITEMS(true);
}

void TMYCYCLE::CYCLE_MOVE() {
    CYCLEX = static_cast<uint16_t>(PLAYER.VX / 6);
    if (CYC_HEIGHT != 0)
        CYCLEY = static_cast<uint16_t>(static_cast<int32_t>(PLAYER.VY / 6) % static_cast<int32_t>(CYC_HEIGHT));
}

}  // namespace game
