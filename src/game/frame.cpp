#include "game/frame.h"

#include "dsound/dsound.h"
#include "game/bright.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/renderers.h"
#include "game/screen.h"
#include "game/state.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace game {

frame_hook_set frame_hooks;

namespace {

void frame_begins() {
    if (frame_hooks.begin) frame_hooks.begin();
}

bool frame_ends() { return frame_hooks.end && frame_hooks.end(); }

bool key_is(char c) { return keyboard::CH == c; }

}  // namespace

void GETKEY() {
    keyboard::CLEARBUFFER();
    UP = 0;
    for (;;) {
        frame_begins();
        SETIPKEYS();
        CHECKOTHERKEYS();
        update_player();
        CALCITEMS();
        if (MYMORPH) MYMORPH->DRAWMAP(PLAYER.VX, PLAYER.VY, GPIC);
        UPDATE();
        oopobjs::CLEANKILL_LIST(KILL, NKBEG, NKEND);
        platform::present();
        const bool run_over = frame_ends();
        if (keyboard::ESC || run_over) break;
    }
}

void CHECKOTHERKEYS() {
    // Keypad 2 gives the same character as P, but as a direction key.
    if (key_is('P') && !keyboard::FUNCT) PAUSE();
    BRIGHTCHECK();
    // Holding D toggles the detail once; it toggles again only after CH has shown something else.
    if (key_is('D') && !SPEEDW) {
        SPEED = !SPEED;
        SPEEDW = true;
    } else if (!key_is('D')) {
        SPEEDW = false;
    }
    // No debounce: one more in every frame the key is held.
    if (key_is('A')) {
        ADDNAKE();
    } else if (key_is('S')) {
        ADDSIMMERS();
    }
}

void PAUSE() {
    PAUSED = true;
    if (dsound::SCARDHERE) dsound::SCARD_PAUSE();  // holds the sample being played
    while (key_is('P')) DIT();
    while (!(key_is('P') && !keyboard::FUNCT)) DIT();
    while (key_is('P')) DIT();
    if (dsound::SCARDHERE) dsound::SCARD_RESUME();
    PAUSED = false;
    vgakern::SETPAGEACTIVE(2);
}

void DIT() {
    frame_begins();
    if (MYCYCLE) MYCYCLE->DOCYCLE(3, 2, 2);
    UPDATE();
    STROBE();
    BRIGHTCHECK();
    // Shown once the strobe and the brightness of this frame are in.
    platform::present();
    if (frame_ends()) platform::halt(0);
}

}  // namespace game
