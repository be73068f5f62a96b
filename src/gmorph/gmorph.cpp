/*
 * Draws the part of a tile map around a viewpoint, cell by cell. The constructor fixes the window
 * size, the map size and where the window sits on the page. DRAWMAP finds cells with a 4-bit
 * shift, and DRAWMAP_N16 finds them by dividing by GSX and GSY. Both runs call PRE_MAP first and
 * POST_MAP last, even when no cell is placed, and leave the in-tile scroll in GOFSX and GOFSY. A
 * subtype supplies GEOMAP for a cell's number and PLACEGEO to draw it.
 */
#include "gmorph/gmorph.h"

namespace gmorph {

// The tile counts are cut to 8 bits, so a width above 255 wraps.
TMORPH::TMORPH(int16_t GEOMX, int16_t GEOMY, int16_t GVW, int16_t GVH, int16_t SCRX, int16_t SCRY)
    : TS(4),
      GV_WIDTH(static_cast<uint8_t>(GVW)),
      GV_HEIGHT(static_cast<uint8_t>(GVH)),
      GMX(GEOMX),
      GMY(GEOMY),
      GSX(16),
      GSY(16),
      SMAPX(SCRX),
      SMAPY(SCRY) {}

void TMORPH::DRAWMAP(int16_t VX, int16_t VY, geo_table GEOS) {
    PRE_MAP();
    // A logical shift of the 16-bit position: a viewpoint left of or above the map lands far outside it
    // (-1 becomes column 4095) rather than on column -1.
    const int16_t KX = static_cast<int16_t>(static_cast<uint16_t>(VX) >> TS);
    const int16_t KY = static_cast<int16_t>(static_cast<uint16_t>(VY) >> TS);
    const int HVX = GV_WIDTH / 2;
    const int HVY = GV_HEIGHT / 2;
    // For VX 100 and TS 4, KX is 6 and GOFSX is 100 - 96 = 4.
    GOFSX = static_cast<uint8_t>(VX - (KX << TS));
    GOFSY = static_cast<uint8_t>(VY - (KY << TS));
    for (int E = 0; E < GV_HEIGHT; ++E) {
        const auto R = static_cast<int16_t>(KY - HVY + E);
        const auto Y = static_cast<int16_t>((E << TS) + SMAPY - GOFSY);
        for (int D = 0; D < GV_WIDTH; ++D) {
            // The window is centred on the viewpoint's cell: with GV_WIDTH 19, HVX is 9, so KX 6
            // gives columns -3 to 15. Columns outside the map are skipped and that part of the
            // window stays undrawn.
            const auto C = static_cast<int16_t>(KX - HVX + D);
            if (BETWEEN(C, 0, static_cast<int16_t>(GMX - 1)) && BETWEEN(R, 0, static_cast<int16_t>(GMY - 1))) {
                // Each column starts GOFSX pixels left of its grid position, so the first tile
                // begins before SMAPX and the picture scrolls by whole pixels.
                const auto X = static_cast<int16_t>((D << TS) + SMAPX - GOFSX);
                const int16_t GEONUM = GEOMAP(C, R);
                PLACEGEO(X, Y, GEONUM, GEOS);
            }
        }
    }
    POST_MAP();
}

void TMORPH::DRAWMAP_N16(int16_t VX, int16_t VY, geo_table GEOS) {
    PRE_MAP();
    // A tile size of 0 has no cells to place; the frame hooks still run.
    if (GSX != 0 && GSY != 0) {
        // With VX 100 and GSX 20, KX is 5 and GOFSX is 0.
        const auto KX = static_cast<int16_t>(VX / GSX);  // truncates toward zero
        const auto KY = static_cast<int16_t>(VY / GSY);
        const int HVX = GV_WIDTH / 2;
        const int HVY = GV_HEIGHT / 2;
        GOFSX = static_cast<uint8_t>(VX - KX * GSX);
        GOFSY = static_cast<uint8_t>(VY - KY * GSY);
        for (int E = 0; E < GV_HEIGHT; ++E) {
            const auto R = static_cast<int16_t>(KY - HVY + E);
            const auto Y = static_cast<int16_t>(E * GSY + SMAPY - GOFSY);
            for (int D = 0; D < GV_WIDTH; ++D) {
                const auto C = static_cast<int16_t>(KX - HVX + D);
                if (BETWEEN(C, 0, static_cast<int16_t>(GMX - 1)) &&
                    BETWEEN(R, 0, static_cast<int16_t>(GMY - 1))) {
                    const auto X = static_cast<int16_t>(D * GSX + SMAPX - GOFSX);
                    const int16_t GEONUM = GEOMAP(C, R);
                    PLACEGEO(X, Y, GEONUM, GEOS);
                }
            }
        }
    }
    POST_MAP();
}

}  // namespace gmorph
