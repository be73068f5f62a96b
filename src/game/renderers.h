// The game's renderer and wave: the level's tiles over the wavering background, the objects and the player
// layered by the detail switch, and the background following the player at a sixth of his speed.
#pragma once

#include <cstdint>
#include <memory>

#include "beffects/beffects.h"
#include "gmorph/gmorph.h"

namespace game {

class TMYMORPH : public gmorph::TMORPH {
public:
    using TMORPH::TMORPH;
    int16_t GEOMAP(int16_t X, int16_t Y) override;
    void PLACEGEO(int16_t X, int16_t Y, int16_t GEONUM, gmorph::geo_table GEOS) override;
    void PRE_MAP() override;
    void POST_MAP() override;
};
using PMYMORPH = std::unique_ptr<TMYMORPH>;

class TMYCYCLE : public beffects::TCYCLE {
public:
    using TCYCLE::TCYCLE;
    void CYCLE_MOVE() override;
};
using PMYCYCLE = std::unique_ptr<TMYCYCLE>;

// The only instances, made by SETPARMS and kept to the end.
extern PMYMORPH MYMORPH;
extern PMYCYCLE MYCYCLE;

}  // namespace game
