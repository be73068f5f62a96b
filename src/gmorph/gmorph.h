// GMORPH: draws the window of a tile map around a viewpoint. It knows the geometry only (which cells fall
// in the window, where each goes, how far the picture is scrolled inside a tile); what a cell holds and how a
// tile is drawn are the hooks a subtype supplies.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vgakern/vgakern.h"

namespace gmorph {

// The caller's table of tile images. The renderer never reads it; it hands it on to every PLACEGEO.
using geo_table = std::span<const vgakern::PIMAGE>;

// Inclusive interval test, signed.
constexpr bool BETWEEN(int16_t X, int16_t X1, int16_t X2) { return X1 <= X && X <= X2; }

class TMORPH {
public:
    uint8_t GOFSX = 0;  // scroll inside a tile from the last draw, kept to 8 bits
    uint8_t GOFSY = 0;
    uint8_t TS = 4;  // tile size as a shift count
    uint8_t GV_WIDTH = 0;  // tiles drawn per frame
    uint8_t GV_HEIGHT = 0;
    int16_t GMX = 0;  // map size in cells
    int16_t GMY = 0;
    int16_t GSX = 16;  // tile size in pixels (DRAWMAP_N16)
    int16_t GSY = 16;
    int16_t SMAPX = 0;  // window origin on the page
    int16_t SMAPY = 0;

    // INIT
    TMORPH(int16_t GEOMX, int16_t GEOMY, int16_t GVW, int16_t GVH, int16_t SCRX, int16_t SCRY);
    // DONE
    virtual ~TMORPH() = default;

    virtual int16_t GEOMAP(int16_t X, int16_t Y) = 0;
    virtual void DRAWMAP(int16_t VX, int16_t VY, geo_table GEOS);
    virtual void DRAWMAP_N16(int16_t VX, int16_t VY, geo_table GEOS);
    virtual void PLACEGEO(int16_t X, int16_t Y, int16_t GEONUM, geo_table GEOS) = 0;
    virtual void PRE_MAP() = 0;
    virtual void POST_MAP() = 0;
};
using PMORPH = std::unique_ptr<TMORPH>;

}  // namespace gmorph
