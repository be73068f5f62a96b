// The game port: the two sticks as the host gives them, or as a script has set them.
#pragma once

#include <functional>
#include <cstdint>

namespace platform {

// One stick of the game port as the host sees it: its axes from -32768 (left, up) to 32767 (right, down)
// and its two buttons. The joystick module turns the axes into the game port's read counts.
struct GamePortStick {
    bool connected = false;
    int16_t x = 0, y = 0;
    bool button1 = false, button2 = false;
};

// The backend's stick, unless a script has taken that stick over (scripted runs, tests).
GamePortStick read_game_port(int stick);
void script_game_port(int stick, const GamePortStick& state);
void release_scripted_game_port();
// Sees every reading the game takes (recording a demo); empty to stop.
void set_game_port_observer(std::function<void(int stick, const GamePortStick&)> observer);

}  // namespace platform
