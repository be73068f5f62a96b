// The player's pad settings over what a pad or joystick gives: the dead zone, the d-pad, the chosen buttons.
#include <gtest/gtest.h>

#include "platform/game_port.h"

namespace {

using platform::GamePortStick;
using platform::PadSettings;
using platform::StickInput;

// Gives the mask for button number b in StickInput's buttons; b must stay below 32 for the shift
// to be defined, and the cases use 0 to 31.
constexpr uint32_t bit(int b) { return 1u << b; }

// pad and joystick build a connected input and differ only in the second field, which the cases
// show decides whether buttons 11 to 14 act as a d-pad.
StickInput pad(int16_t x, int16_t y, uint32_t buttons = 0) { return {true, true, x, y, buttons}; }
StickInput joystick(int16_t x, int16_t y, uint32_t buttons = 0) { return {true, false, x, y, buttons}; }

// One input, the settings applied to it and the whole stick expected, with a label printed beside
// any failing check.
struct Case {
    const char* what;
    StickInput in;
    PadSettings settings;
    GamePortStick want;
};

TEST(GamePortStick, TheSettingsShapeWhatThePortShows) {
    // The settings read in order as the button number for the fire button, the one for button 2,
    // the pause and quit buttons, and a dead zone in percent; -1 chooses no button for that role.
    const PadSettings plain;                     // A and B, no dead zone
    const PadSettings ten{0, 1, -1, -1, 10};     // a zone of 3276 either side
    const PadSettings swapped{3, 2, -1, -1, 0};  // Y fires, X is button 2
    const PadSettings none{-1, -1, -1, -1, 0};
    // Buttons 31 and 20 show that the highest bit numbers are accepted, and none shows that -1
    // reads nothing even with every bit set.
    const PadSettings high{31, 20, -1, -1, 0};
    // The zone is a threshold, not a rescale: with 10%, 3275 centres and 3276 passes unchanged,
    // and with 90%, 29489 centres and 29490 passes. On a pad the d-pad pushes an axis to its end
    // (-32768 or 32767) over the stick and the zone, and right wins when both sides are held.
    // Buttons come only from the numbers the settings choose. Input that is not connected gives
    // all zeros, whatever axes or buttons it carries.
    const Case cases[] = {
        {"nothing connected", {}, plain, {}},
        {"nothing connected, buttons held", {false, true, 5000, 5000, ~0u}, plain, {}},
        {"centred", pad(0, 0), plain, {true, 0, 0, false, false}},
        {"no dead zone: the least move counts", pad(1, -1), plain, {true, 1, -1, false, false}},
        {"just inside the zone", pad(3275, -3275), ten, {true, 0, 0, false, false}},
        {"at the zone's edge", pad(3276, -3276), ten, {true, 3276, -3276, false, false}},
        {"the whole travel", pad(32767, -32768), ten, {true, 32767, -32768, false, false}},
        {"a zone of 90% keeps the ends", pad(29490, -29491), {0, 1, -1, -1, 90}, {true, 29490, -29491, false, false}},
        {"a zone of 90% centres inside", pad(29489, -29489), {0, 1, -1, -1, 90}, {true, 0, 0, false, false}},
        {"d-pad left and up over the stick", pad(20000, 20000, bit(13) | bit(11)), plain, {true, -32768, -32768, false, false}},
        {"d-pad right and down over the stick", pad(-20000, -20000, bit(14) | bit(12)), plain, {true, 32767, 32767, false, false}},
        {"d-pad inside the dead zone", pad(100, 100, bit(14)), ten, {true, 32767, 0, false, false}},
        {"both sides of the d-pad: right wins", pad(0, 0, bit(13) | bit(14)), plain, {true, 32767, 0, false, false}},
        {"A and B", pad(0, 0, bit(0) | bit(1)), plain, {true, 0, 0, true, true}},
        {"A and B re-assigned away", pad(0, 0, bit(0) | bit(1)), swapped, {true, 0, 0, false, false}},
        {"Y fires, X is button 2", pad(0, 0, bit(3) | bit(2)), swapped, {true, 0, 0, true, true}},
        {"no buttons chosen", joystick(0, 0, ~0u), none, {true, 0, 0, false, false}},
        {"the highest numbers", joystick(0, 0, bit(31) | bit(20)), high, {true, 0, 0, true, true}},
        {"a joystick: no d-pad", joystick(0, 0, bit(13) | bit(14) | bit(11)), plain, {true, 0, 0, false, false}},
        {"a joystick: its axes and first buttons", joystick(-32768, 4000, bit(1)), ten, {true, -32768, 4000, false, true}},
        {"a joystick inside the zone", joystick(-3000, 3000, bit(0)), ten, {true, 0, 0, true, false}},
    };
    // Each field is compared on its own, labelled with the case, so a failure names both the case
    // and the field that differs.
    for (const Case& c : cases) {
        const GamePortStick got = platform::game_port_stick(c.in, c.settings);
        EXPECT_EQ(got.connected, c.want.connected) << c.what;
        EXPECT_EQ(got.x, c.want.x) << c.what;
        EXPECT_EQ(got.y, c.want.y) << c.what;
        EXPECT_EQ(got.button1, c.want.button1) << c.what;
        EXPECT_EQ(got.button2, c.want.button2) << c.what;
    }
}

TEST(GamePortStick, ThePauseAndQuitButtons) {
    struct KeyCase {
        const char* what;
        StickInput in;
        PadSettings settings;
        bool pause, quit;
    };
    // The default settings choose neither pause nor quit, and one button may serve as fire and
    // pause at once. A joystick's buttons count for these keys as well as a pad's, and an input
    // that is not connected gives neither even with every button held.
    const KeyCase cases[] = {
        {"none chosen", pad(0, 0, ~0u), {}, false, false},
        {"Start pauses, Back quits", pad(0, 0, bit(6) | bit(4)), {0, 1, 6, 4, 0}, true, true},
        {"only pause held", pad(0, 0, bit(6)), {0, 1, 6, 4, 0}, true, false},
        {"the fire button also pauses", pad(0, 0, bit(0)), {0, 1, 0, -1, 0}, true, false},
        {"a joystick's button", joystick(0, 0, bit(9)), {0, 1, -1, 9, 0}, false, true},
        {"nothing connected", {false, true, 0, 0, ~0u}, {0, 1, 6, 4, 0}, false, false},
    };
    for (const KeyCase& c : cases) {
        // pad_keys_down reads the same StickInput and settings as game_port_stick, so the pause
        // and quit numbers sit beside the fire buttons in PadSettings.
        const platform::PadKeysDown got = platform::pad_keys_down(c.in, c.settings);
        EXPECT_EQ(got.pause, c.pause) << c.what;
        EXPECT_EQ(got.quit, c.quit) << c.what;
    }
}

}  // namespace
