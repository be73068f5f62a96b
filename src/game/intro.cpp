/*
 * Runs the console steps before play and the title sequence. Each text page ends in key_wait,
 * which clears the keyboard and waits for stick buttons to be let go before and after the press,
 * so one press never answers two waits. SEARCHJOYSTICK asks about the stick and, unless the answer
 * is N, samples two corners to set JCX and JCY. TITLEPAGE fades in the title picture and plays the
 * intro animation once, cut short through LEAVELAST.
 */
#include "game/intro.h"

#include <string>

#include "flics/flics.h"
#include "game/state.h"
#include "imaging/imaging.h"
#include "joystick/joystick.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace game {

namespace {

// A button of either stick is down.
bool any_button() {
    for (uint8_t stick = 0; stick < 2; ++stick)
        if (joystick::JOYSTKBTN(stick, 1) || joystick::JOYSTKBTN(stick, 2)) return true;
    return false;
}

// Waits until no button of either stick is down, so one press answers one wait.
void button_release() {
    while (any_button()) platform::wait_for_input();
}

// Any key the keyboard reports with a character, or a button of either stick (a player holding a pad);
// Escape and the shift keys have no character.
void key_wait() {
    keyboard::CLEARBUFFER();
    button_release();
    while (keyboard::CH == 1 && !any_button()) platform::wait_for_input();
    // Cleared again so this press is not still in CH when the next wait begins.
    keyboard::CLEARBUFFER();
    button_release();
}

void lines(std::initializer_list<const char*> text) {
    for (const char* line : text) platform::console_writeln(line);
}

}  // namespace

void intro_screens() {
    platform::console_clear();
    lines({"Orvello presents:",
           "",
           "Z-MARLO v1.5 (unfinished, always will be)",
           "",
           "This is a quick-and-dirty example of various effects PC's can do.",
           " This \"puppy\", is going to be slow on lower-end PC's because I'm",
           "pushing the computer to the limits.  Transparent tile maps and wavering",
           "backgrounds will slow things down. You'll need at least 600k of",
           "free ram.  VGA display, and EMS memory for sound (For sound you also",
           "need a Sound Blaster compatible card).  A 16mhz machine or faster is",
           "recommended. (16mhz might be too slow for your liking)",
           " Use the \"D\" key during play to remove details for faster play.",
           ""});
    platform::console_write("Press a key.");
    key_wait();

    platform::console_clear();
    lines({"",
           "Controls :",
           " Joystick       -   (If available) Move Dude",
           "   button 1     -   Fire shots",
           " Arrows         -   Move Dude",
           "                    up    = jump, up elevators",
           "                    down  = down elevators",
           "                    right = take a guess",
           "                    left  = -(right)",
           " SPACE          -   Fire shots",
           "   D            -   Toggle detail level, (fast/slow)",
           "   P            -   Pause screen",
           "   A            -   Add a nake",
           "   S            -   Add a simmer",
           "  -/+           -   Adjust brightness",
           "  ESC           -   Quit",
           ""});
    platform::console_write("Press a key.");
    key_wait();
}

void SEARCHJOYSTICK() {
    using namespace joystick;
    if (!JOYTHERE()) return;
    // Stick 1 is taken when both answer; the port below is JOYDO - 1, so 0 or 1.
    JOYDO = JOY1THERE() ? 1 : 2;
    platform::console_writeln();
    platform::console_write("Use Joystick? (Y/N)");
    // Button 1 of the stick answers Y: the player is holding it.
    const auto port = static_cast<uint8_t>(JOYDO - 1);
    bool button_yes = false;
    while (keyboard::CH != 'Y' && keyboard::CH != 'N' && !(button_yes = JOYSTKBTN(port, 1))) platform::wait_for_input();
    // Only N, with the button not down, clears JOYDO and skips calibration; Y or the button go on.
    if (!button_yes && keyboard::CH == 'N') {
        JOYDO = 0;
        return;
    }
    const std::string stick = std::to_string(JOYDO);
    platform::console_writeln();
    platform::console_writeln("Move joystick " + stick + " to bottom-right and press button 1");
    // That is button 1 again: the answer's press must be let go before it counts.
    while (button_yes && JOYSTKBTN(port, 1)) platform::wait_for_input();
    for (;;) {
        SETSTICK(JOYDO);
        if (BUTTON1[JOYDO]) break;
        platform::wait_for_input();
    }
    JCX = STICKX[JOYDO];
    JCY = STICKY[JOYDO];
    platform::console_writeln("Move joystick " + stick + " to top-left position and press button 2");
    for (;;) {
        SETSTICK(JOYDO);
        if (BUTTON2[JOYDO]) break;
        platform::wait_for_input();
    }
    // A third of the span between the corners: bottom-right X 150 and top-left X 30 give (150 -
    // 30) / 3 = 40. A span under 3 gives 0, which is raised to 1 below, so neither value is ever
    // zero.
    JCX = static_cast<int16_t>((JCX - STICKX[JOYDO]) / 3);
    JCY = static_cast<int16_t>((JCY - STICKY[JOYDO]) / 3);
    if (JCX == 0) JCX = 1;
    if (JCY == 0) JCY = 1;
}

void TITLEPAGE() {
    vgakern::FSETCOLORS(vgakern::ZDC);
    // Codes 1 and 255 get a reason; any other nonzero code is reported with an empty one.
    if (const int code = imaging::LOADPCX("zmrlo.pcx"); code != 0) {
        platform::warn_file("zmrlo.pcx", code,
                            code == 1     ? "is not a 256-colour PCX picture (version below 5)"
                            : code == 255 ? "has no 256-colour palette at its end"
                                          : "");
    }
    vgakern::FADEIN(200, vgakern::ZDC, imaging::RGB256);
    // With LEAVELAST and TMS 1, the player stops at record index FRAMES - 2 of the first pass. SP
    // 8 gives a period of 8 × 65 = 520 fine-clock units.
    flics::LEAVELAST = true;
    if (!flics::FLI_PLAY("zmrlo.fls", 8, 1, false)) {
        // A failed play means the file did not open or its header was wrong. Opening it again
        // tells which: a nonzero open code is reported as it is, and a successful open points to
        // the header.
        platform::File probe;
        const int open = probe.open("zmrlo.fls");
        platform::warn_file("zmrlo.fls", open, open != 0 ? "" : "is not an FLI animation (no AF11h header)");
    }
}

}  // namespace game
