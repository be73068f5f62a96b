/*
 * Draws each frame's output and the dashboard. The view is composed on page 2 and copied onto page
 * 1, which the dashboard parts also draw on, either directly or by composing on page 2 first.
 * UPDATE copies the view, then calls PAGE1STUFF, which draws the radar and the three level bars.
 * DRAWPERSON is called by the renderer in the middle of the map pass. Every routine here except
 * STROBE leaves page 2 active, which is the page the renderer expects to draw on.
 */
#include "game/screen.h"

#include <iterator>
#include <string>
#include <vector>

#include "game/miscfunc.h"
#include "game/objects.h"
#include "game/random.h"
#include "game/state.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace game {

// STROBE adds these to 176. The two ends of the strobe get 191 and the middle dot (D = 15) gets
// 176.
const std::array<uint8_t, 31> CLC = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                     1,  2,  3,  4,  5,  6,  7, 8, 9, 10, 11, 12, 13, 14, 15};

namespace {

// The word PAUSED on its panel: 115 x 48 in the image layout.
const uint8_t pause_banner_bytes[] = {
#include "pause_banner.inc"
};

// Built from the included bytes on the first call, then kept for the rest of the run.
const vgakern::IMAGE& pause_banner() {
    static const vgakern::IMAGE banner(std::vector<uint8_t>(std::begin(pause_banner_bytes), std::end(pause_banner_bytes)));
    return banner;
}

// An entry of a sprite bank, or none when the index is outside the bank or the bank was left short.
template <std::size_t N>
const vgakern::IMAGE* entry(const std::array<vgakern::PIMAGE, N>& bank, int32_t index) {
    // Returning null for a bad index lets callers index a bank with FLIP arithmetic and skip the
    // draw instead of reading past the array. An empty slot also comes back as null through get().
    if (index < 0 || index >= static_cast<int32_t>(N)) return nullptr;
    return bank[static_cast<std::size_t>(index)].get();
}

}  // namespace

void UPDATE() {
    // The banner goes onto page 2 before the copy, so it shows only inside the view window.
    if (PAUSED) {
        vgakern::SETPAGEACTIVE(2);
        vgakern::FASTPUT(98, 64, pause_banner());
    }
    vgakern::FASTWMATTE(13, 20, 300, 147, vgakern::PAGES[2], vgakern::PAGES[1]);
    PAGE1STUFF();
}

void PAGE1STUFF() {
    vgakern::SETPAGEACTIVE(2);
    vgakern::BAR(14, 155, 63, 178, 0);
    // The radar is 1:32; positions are taken as unsigned, as the shifts always did.
    for (PLIST node = NKBEG; node; node = node->NEXT) {
        const oopobjs::TOBJS* obj = node->ITEM.get();
        // An object with MAPCOLOR 0 stays off the radar.
        if (!obj || obj->MAPCOLOR == 0) continue;
        vgakern::PSET(static_cast<int16_t>(14 + (static_cast<uint16_t>(obj->NX) >> 5)),
                      static_cast<int16_t>(155 + (static_cast<uint16_t>(obj->NY) >> 5)), obj->MAPCOLOR);
    }
    // The player is plotted last, so his dot in colour 192 covers any object on the same pixel.
    vgakern::PSET(static_cast<int16_t>(14 + (static_cast<uint16_t>(PLAYER.VX) >> 5)),
                  static_cast<int16_t>(155 + (static_cast<uint16_t>(PLAYER.VY) >> 5)), 192);
    vgakern::FASTWMATTE(14, 155, 63, 178, vgakern::PAGES[2], vgakern::PAGES[1]);
    DRAWSTATUS(0);
    DRAWSTATUS(1);
    DRAWSTATUS(2);
}

void DRAWSTATUS(int16_t H) {
    if (H < 0 || H > 2) return;
    // The bars are 2 pixels wide and 3 apart: H = 0 covers x 73 to 74, H = 1 covers 76 to 77, and
    // H = 2 covers 79 to 80.
    const auto XP = static_cast<int16_t>(73 + 3 * H);
    const int16_t L = PLAYER.LVLS[static_cast<std::size_t>(H)];
    vgakern::SETPAGEACTIVE(1);
    // The bar spans rows 156 to 178. Level L fills rows 178 - L to 178, and the part above gets
    // the background colour. Example: L = 10 gives background on 156 to 167 and fill on 168 to
    // 178. At L = 22 or more there is no background part, and at L below 1 there is no fill part.
    if (L < 22) {
        if (L < 1)
            vgakern::BAR(XP, 156, static_cast<int16_t>(XP + 1), 178, LVLBC[2 * H]);
        else
            vgakern::BAR(XP, 156, static_cast<int16_t>(XP + 1), static_cast<int16_t>(177 - L), LVLBC[2 * H]);
    }
    if (L > 0)
        vgakern::BAR(XP, static_cast<int16_t>(178 - L), static_cast<int16_t>(XP + 1), 178, LVLBC[2 * H + 1]);
    vgakern::SETPAGEACTIVE(2);
}

void PRINTSCORE() {
    const std::string S = LZ(PLAYER.SCORE, 8);
    vgakern::SETPAGEACTIVE(1);
    for (std::size_t i = 0; i < S.size(); ++i) {
        // A minus sign has no glyph among the digits: its place stays as it was.
        const vgakern::IMAGE* digit = entry(NUMMO, S[i] - '0');
        if (!digit || S[i] < '0' || S[i] > '9') continue;
        // Digits are placed 21 pixels apart starting at x 130, so with 8 digits the last one is at
        // x 277.
        vgakern::FASTPUT(static_cast<int16_t>(130 + 21 * static_cast<int32_t>(i)), 158, *digit);
    }
    vgakern::SETPAGEACTIVE(2);
}

void STROBE() {
    vgakern::SETPAGEACTIVE(1);
    // 286 is the length of the line from x 14 to 299. The 31 dots wrap as well: with STX = 280,
    // dot D = 10 lands at (290 % 286) = 4, which is x 18.
    STX = static_cast<int16_t>((STX + 5) % 286);
    // The whole line is cleared first, which erases the previous strobe position.
    vgakern::LINE(14, 14, 299, 14, 0);
    for (int32_t D = 0; D <= 30; ++D)
        vgakern::PSET(static_cast<int16_t>(14 + (STX + D) % 286), 14, static_cast<uint8_t>(176 + CLC[D]));
}

void DRAWPERSON() {
    int16_t NX = 148;
    int16_t NY = 69;
    if (PLAYER.SAFE > 0) {
        // All three are drawn every time, so the generator advances alike whatever SAFE holds.
        const int16_t R1 = random_below(4);
        const int16_t R2 = random_below(4);
        const int16_t R3 = random_below(2);
        // While SAFE is 30 to 74 the sprite only rises by 0 or 1. Below 30 it also shifts left by
        // up to 3 and moves by up to 3 vertically.
        if (PLAYER.SAFE < 30) NX = static_cast<int16_t>(NX - R1);
        if (PLAYER.SAFE < 75) NY = static_cast<int16_t>(NY - R3);
        if (PLAYER.SAFE < 30) NY = static_cast<int16_t>(NY + R2);
    }
    const vgakern::IMAGE* image = nullptr;
    int16_t y = NY;
    // While exploding, the frame is ZMMISC[FLIP + 2], drawn 4 lower. Facing front during safe time
    // uses ZMMISC[1], drawn 8 lower. While turning, the plain FLIP frames are used. After a turn,
    // the right-facing set starts at 32 and the left-facing set at 16.
    if (PLAYER.BLOWN) {
        image = entry(ZMMISC, PLAYER.FLIP + 2);
        y = static_cast<int16_t>(NY + 4);
    } else if (PLAYER.DRX == 0) {
        if (PLAYER.SAFE > 0) {
            image = entry(ZMMISC, 1);
            y = static_cast<int16_t>(NY + 8);
        } else {
            image = entry(DROLS, PLAYER.FLIP);
        }
    } else if (PLAYER.DRX == 1) {
        image = entry(DROLS, PLAYER.TURN ? PLAYER.FLIP : PLAYER.FLIP + 32);
    } else if (PLAYER.DRX == -1) {
        image = entry(DROLS, PLAYER.TURN ? PLAYER.FLIP : PLAYER.FLIP + 16);
    }
    if (image) vgakern::FBITDRAW(static_cast<uint16_t>(NX), static_cast<uint16_t>(y), *image);
}

}  // namespace game
