#include "game/setup.h"

#include <memory>

#include "dsound/dsound.h"
#include "flics/flics.h"
#include "game/hooks.h"
#include "game/intro.h"
#include "game/objects.h"
#include "game/random.h"
#include "game/sounds.h"
#include "game/state.h"
#include "imaging/imaging.h"
#include "joystick/joystick.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace game {

bool skip_intro = false;
std::optional<uint32_t> seed_override;

void INIT_MODULES() {
    // 1. The text console needs nothing beyond the platform.
    // 2. Graphics kernel.
    vgakern::INIT_VGAKERN();
    // 3. Keyboard: the decoder and its exit handler CLEARKEYINT.
    keyboard::INIT_KEYBOARD();
    // 4. Sound: SCARDCLEANUP on the exit chain.
    dsound::INIT_DSOUND();
    // 5. Animation player: its per-frame hook.
    flics::INIT_FLICS();
    // 6. Joystick: JOYMAXCT.
    joystick::INITJOYMAXCT();
}

void SETUP() {
    if (!skip_intro) INTRO_SCREENS();
    // The card from the BLASTER setting; the message follows the prompt on its line.
    if (!dsound::SCARDSETUP(0, 0)) platform::console_writeln("Sound card not found");
    if (!skip_intro) SEARCHJOYSTICK();
    vgakern::OPENMODE(3);
    RANDOMIZE_FROM(seed_override ? *seed_override : platform::bios_ticks());
    // CLEANUP goes on the chain before the title, so that an animation that stops the game or a window
    // closed during it gives the display back too (it has no samples to destroy yet).
    platform::add_exit_handler(CLEANUP);
    if (!skip_intro) TITLEPAGE();

    vgakern::LOADVSP("drols.vsp", DROLS);
    vgakern::LOADVSP("girls.vsp", GIRLS);
    vgakern::LOADVSP("nakes.vsp", NAKES);
    vgakern::LOADVSP("simmers.vsp", SIMMERS);
    vgakern::LOADVSP("zmmisc.vsp", ZMMISC);
    LOADGMP("zmarlo.gmp");
    vgakern::LOADVSP("dr2.vsp", NUMMO);
    // 255 entries: the last one stays black.
    vgakern::LOADCOLORS("zmarlo.pal", DAC, 255);

    for (int s = SHOOT; s <= GIRL_HIT; ++s) SOUNDS[s] = std::make_unique<TEMSSOUND>(PATH + SNDNAME[s]);

    vgakern::FADEOUT(50, vgakern::ZDC, imaging::RGB256);
    // Loaded behind a black palette.
    vgakern::SETPAGEACTIVE(3);
    imaging::LOADPCX("fire.pcx");
    vgakern::SETPAGEACTIVE(1);
    imaging::LOADPCX("dash.pcx");
    vgakern::FADEIN(60, vgakern::ZDC, DAC);
}

void SETPARMS() {
    // 1. MYCYCLE: the wave behind the view, 128 rows of page 3 from row 20 onto the view window of page 2.
    MYCYCLE = std::make_unique<TMYCYCLE>(34, 22);
    MYCYCLE->CYC_X = 13;
    MYCYCLE->CYC_Y = 20;
    MYCYCLE->FROM_X = 0;
    MYCYCLE->FROM_Y = 20;
    MYCYCLE->CYC_HEIGHT = 128;
    MYCYCLE->CYC_WIDTH = 320;
    // 2. MYMORPH: the renderer of the level, 19 x 9 tiles drawn for an 18 x 8 window at (13, 20).
    MYMORPH = std::make_unique<TMYMORPH>(100, 50, 19, 9, 13, 20);

    // 3. Counters and flags.
    STX = 0;
    GIRLS_OUT = 5;
    PAUSED = false;
    BLV = 0;
    CLEAROBJECTS();  // the object list and the kill list start empty

    // 4. The player; objects place themselves relative to him, so he comes first.
    PLAYER.LVLS = {16, 10, 22};
    PLAYER.VX = 44;
    PLAYER.VY = 55;
    PLAYER.FLIP = 7;
    PLAYER.SCORE = 0;
    PLAYER.VDX = 0;
    PLAYER.VDY = 0;
    PLAYER.GUYS = 3;
    PLAYER.DRX = 0;
    PLAYER.TURN = false;
    PLAYER.SAFE = 100;
    PLAYER.BLOWN = false;

    // 5. Twenty clods.
    for (int i = 0; i < 20; ++i) ADDSTATIC(std::make_unique<TCLOD>());
    // 6. GIRLS_OUT girls (the count is read once).
    const int16_t girls = GIRLS_OUT;
    for (int16_t i = 0; i < girls; ++i) ADDSTATIC(std::make_unique<TGIRL>());
    // 7. Ten nakes.
    for (int i = 0; i < 10; ++i) ADDNAKE();
}

void CLEANUP() {
    for (int s = SHOOT; s <= GIRL_HIT; ++s) SOUNDS[s].reset();
    vgakern::CLOSEMODE();
}

}  // namespace game
