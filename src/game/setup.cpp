#include "game/setup.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dsound/dsound.h"
#include "flics/flics.h"
#include "game/intro.h"
#include "game/objects.h"
#include "game/random.h"
#include "game/renderers.h"
#include "game/sounds.h"
#include "game/state.h"
#include "imaging/imaging.h"
#include "joystick/joystick.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "platform/voice_blocks.h"
#include "vgakern/vgakern.h"

namespace game {

bool skip_intro = false;
std::optional<uint32_t> seed_override;

namespace {

// The game goes on without a file it could not load, as it always did; one line now says which and why.
void went_without(std::string_view file, int code, std::string_view what_else = {}) {
    platform::File probe;
    if (const int open = probe.open(file); open != 0) {
        platform::warn_file(file, open);
        return;
    }
    platform::warn_file(file, code, what_else);
}

// drawn: how many images the game draws from the bank, fewer than it has room for in some banks.
template <std::size_t N>
void bank(std::string_view file, std::array<vgakern::PIMAGE, N>& into, std::size_t drawn) {
    const int code = vgakern::LOADVSP(file, into);
    if (code == platform::dos::disk_read_error && vgakern::VSPCNT == N)
        went_without(file, code, "holds more images than its bank's " + std::to_string(N) + "; the rest are left out");
    else if (code != 0)
        went_without(file, code);
    else if (vgakern::VSPCNT == 0)
        went_without(file, code, "holds no images");
    else if (vgakern::VSPCNT < drawn)
        // Cut between two images: the ones the game asks for beyond the end are drawn as nothing.
        went_without(file, platform::dos::disk_read_error,
                     "holds " + std::to_string(vgakern::VSPCNT) + " images of the " + std::to_string(drawn) +
                         " the game draws from it");
}

void picture(std::string_view file) {
    const int code = imaging::LOADPCX(file);
    if (code == 1) went_without(file, code, "is not a 256-colour PCX picture (version below 5)");
    else if (code == 255) went_without(file, code, "has no 256-colour palette at its end");
    else if (code != 0) went_without(file, code);
}

// What a loaded sample holds for the card: the blocks as the driver will read them.
void check_voice(const std::string& file, int32_t size) {
    platform::File f;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    if (f.open(file) != 0 || f.read_exact(bytes.data(), bytes.size()) != 0) return;
    const platform::voice_sound sound = platform::decode_voice(bytes, platform::voice_data_start, {.resampled = false});
    if (sound.samples.empty())
        went_without(file, 0, "holds no sound the card can play");
    else if (sound.truncated)
        went_without(file, platform::dos::disk_read_error, "is cut short inside a block of sound");
    else if (sound.overread)
        went_without(file, platform::dos::disk_read_error, "has a loop that plays almost nothing: its sound stops there");
    else if (sound.quick_rate_changes > 0)
        platform::warn(file + " changes its rate faster than the sound device follows: those stretches play at the "
                              "rate before them");
}

// A sample that did not load although there was expanded memory to hold it: the file is why. One that
// loaded may still hold nothing to hear, or end inside its sound.
void sample(const std::string& file, const TEMSSOUND& loaded) {
    if (loaded.INITOK && loaded.SIZE == 0) went_without(file, 0, "is empty");
    if (loaded.INITOK && loaded.SIZE > 0) check_voice(file, loaded.SIZE);
    if (loaded.INITOK || !loaded.EMSOK) return;
    platform::File probe;
    if (const int open = probe.open(file); open != 0) {
        platform::warn_file(file, open);
    } else if (probe.size() > dsound::ems_max_size) {
        platform::warn_file(file, 0, "is too large for a sample (more than " + std::to_string(dsound::ems_max_size) +
                                         " bytes)");
    }
}

}  // namespace

void init_modules() {
    // 1. The text console needs nothing beyond the platform.
    // 2. Graphics kernel.
    vgakern::init_vgakern();
    // 3. Keyboard: the decoder and its exit handler CLEARKEYINT.
    keyboard::init_keyboard();
    // 4. Sound: SCARDCLEANUP on the exit chain.
    dsound::init_dsound();
    // 5. Animation player: its per-frame hook.
    flics::init_flics();
    // 6. Joystick: JOYMAXCT.
    joystick::INITJOYMAXCT();
}

void SETUP() {
    if (!skip_intro) intro_screens();
    // The card from the BLASTER setting; the message follows the prompt on its line.
    if (!dsound::SCARDSETUP(0, 0)) platform::console_writeln("Sound card not found");
    if (!skip_intro) SEARCHJOYSTICK();
    vgakern::OPENMODE(3);
    randomize_from(seed_override ? *seed_override : platform::bios_ticks());
    // CLEANUP goes on the chain before the title, so that an animation that stops the game or a window
    // closed during it gives the display back too (it has no samples to destroy yet).
    platform::add_exit_handler(CLEANUP);
    if (!skip_intro) TITLEPAGE();

    bank("drols.vsp", DROLS, 48);      // turning, walking right, walking left: 16 each
    bank("girls.vsp", GIRLS, 32);      // walking left, walking right
    bank("nakes.vsp", NAKES, NAKES.size());
    bank("simmers.vsp", SIMMERS, SIMMERS.size());
    bank("zmmisc.vsp", ZMMISC, ZMMISC.size());
    LOADGMP("zmarlo.gmp");
    bank("dr2.vsp", NUMMO, 10);        // the digits
    // 255 entries: the last one stays black.
    if (const int code = vgakern::LOADCOLORS("zmarlo.pal", DAC, 255); code != 0) went_without("zmarlo.pal", code);

    for (int s = SHOOT; s <= GIRL_HIT; ++s) {
        SOUNDS[s] = std::make_unique<TEMSSOUND>(PATH + SNDNAME[s]);
        sample(PATH + SNDNAME[s], *SOUNDS[s]);
    }

    vgakern::FADEOUT(50, vgakern::ZDC, imaging::RGB256);
    // Loaded behind a black palette.
    vgakern::SETPAGEACTIVE(3);
    picture("fire.pcx");
    vgakern::SETPAGEACTIVE(1);
    picture("dash.pcx");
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
    clear_objects();  // the object list and the kill list start empty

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
    for (int i = 0; i < 20; ++i) add_static(std::make_unique<TCLOD>());
    // 6. GIRLS_OUT girls (the count is read once).
    const int16_t girls = GIRLS_OUT;
    for (int16_t i = 0; i < girls; ++i) add_static(std::make_unique<TGIRL>());
    // 7. Ten nakes.
    for (int i = 0; i < 10; ++i) ADDNAKE();
}

void CLEANUP() {
    for (int s = SHOOT; s <= GIRL_HIT; ++s) SOUNDS[s].reset();
    vgakern::CLOSEMODE();
}

}  // namespace game
