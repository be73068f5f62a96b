// The game port: the two sticks as the host gives them, or as a script has set them.
#pragma once

#include <functional>
#include <cstdint>

#include "platform/bindings.h"

namespace platform {

// One stick of the game port as the host sees it: its axes from -32768 (left, up) to 32767 (right, down)
// and its two buttons. The joystick module turns the axes into the game port's read counts.
struct GamePortStick {
    bool connected = false;
    int16_t x = 0, y = 0;
    bool button1 = false, button2 = false;
};

// What a pad or joystick gives, as the backend reads it.
struct StickInput {
    bool connected = false;
    bool standard = false;  // a pad with the standard mapping: its d-pad pushes the stick
    int16_t x = 0, y = 0;   // the left stick, or the first two axes (centred when it has fewer)
    uint32_t buttons = 0;   // bit n: button n held, numbered as the host numbers them
};
// A standard pad's d-pad buttons, in the host's numbering.
constexpr int pad_dpad_up = 11, pad_dpad_down = 12, pad_dpad_left = 13, pad_dpad_right = 14;

// The stick as the game port shows it, after the player's choices: within the dead zone around the centre an
// axis reads as centred, a pad's d-pad pushes its axis all the way, and buttons 1 and 2 are the ones chosen.
GamePortStick game_port_stick(const StickInput& in, const PadSettings& pad);
// Which of the buttons that press the pause and quit keys are down.
struct PadKeysDown {
    bool pause = false, quit = false;
};
PadKeysDown pad_keys_down(const StickInput& in, const PadSettings& pad);

// The backend's stick, unless a script has taken that stick over (scripted runs, tests).
GamePortStick read_game_port(int stick);
void script_game_port(int stick, const GamePortStick& state);
void release_scripted_game_port();
// Sees every reading the game takes (recording a demo); empty to stop.
void set_game_port_observer(std::function<void(int stick, const GamePortStick&)> observer);

}  // namespace platform
