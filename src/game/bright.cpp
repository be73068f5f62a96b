/*
 * Brightness keys: each call with + or - held steps BLV by one within -20..20, then rebuilds the
 * palette from DAC with BLV added to every component and sends it.
 */
#include "game/bright.h"

#include "game/state.h"
#include "keyboard/keyboard.h"
#include "vgakern/vgakern.h"

namespace game {

void FINC(uint8_t& I, int8_t A) {
    // Summed in int16: 60 + 5 = 65 clamps to 63, and 2 - 5 = -3 clamps to 0.
    const int16_t sum = static_cast<int16_t>(I + A);
    if (sum < 0) {
        I = 0;
    } else if (sum > 63) {
        I = 63;
    } else {
        I = static_cast<uint8_t>(sum);
    }
}

namespace {

void send_brightness() {
    vgakern::RGBLIST work = DAC;
    for (auto& entry : work) {
        FINC(entry.RED, BLV);
        FINC(entry.GREEN, BLV);
        FINC(entry.BLUE, BLV);
    }
    vgakern::FSETCOLORS(work);
}

}  // namespace

void BRIGHTCHECK() {
    if (keyboard::PLUS && BLV < 20) {
        ++BLV;
        send_brightness();
    }
    // Both keys held: up and straight back down in the same frame.
    if (keyboard::MINUS && BLV > -20) {
        --BLV;
        send_brightness();
    }
}

}  // namespace game
