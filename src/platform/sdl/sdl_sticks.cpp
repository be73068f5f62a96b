// Joysticks and gamepads as the game port's sticks 1 and 2.
#include <algorithm>

#include "platform/sdl/sdl_system.h"

namespace platform {

void SdlSystem::open_sticks() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool open = false;
        for (const auto& stick : sticks_) open = open || (stick.joystick && SDL_JoystickInstanceID(stick.joystick) == id);
        if (open) continue;
        auto free = std::find_if(sticks_.begin(), sticks_.end(), [](const Stick& s) { return !s.joystick; });
        if (free == sticks_.end()) return;
        if (SDL_IsGameController(i) && (free->pad = SDL_GameControllerOpen(i)) != nullptr)
            free->joystick = SDL_GameControllerGetJoystick(free->pad);
        else
            free->joystick = SDL_JoystickOpen(i);
    }
}

void SdlSystem::close_stick(SDL_JoystickID id) {
    for (auto& stick : sticks_) {
        if (!stick.joystick || SDL_JoystickInstanceID(stick.joystick) != id) continue;
        if (stick.pad) SDL_GameControllerClose(stick.pad);
        else SDL_JoystickClose(stick.joystick);
        stick = {};
    }
}

void SdlSystem::read_game_port(int number, GamePortStick& out) {
    out = {};
    if (number < 1 || number > 2 || display_gone_under()) return;
    const Stick& stick = sticks_[number - 1];
    if (!stick.joystick) return;
    out.connected = true;
    if (stick.pad) {
        // A pad: the left stick, with the d-pad pushing its axis all the way; south and east are the buttons.
        auto pressed = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(stick.pad, b) != 0; };
        out.x = SDL_GameControllerGetAxis(stick.pad, SDL_CONTROLLER_AXIS_LEFTX);
        out.y = SDL_GameControllerGetAxis(stick.pad, SDL_CONTROLLER_AXIS_LEFTY);
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) out.x = -32768;
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) out.x = 32767;
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_UP)) out.y = -32768;
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) out.y = 32767;
        out.button1 = pressed(SDL_CONTROLLER_BUTTON_A);
        out.button2 = pressed(SDL_CONTROLLER_BUTTON_B);
        return;
    }
    if (SDL_JoystickNumAxes(stick.joystick) >= 2) {
        out.x = SDL_JoystickGetAxis(stick.joystick, 0);
        out.y = SDL_JoystickGetAxis(stick.joystick, 1);
    }
    out.button1 = SDL_JoystickNumButtons(stick.joystick) >= 1 && SDL_JoystickGetButton(stick.joystick, 0);
    out.button2 = SDL_JoystickNumButtons(stick.joystick) >= 2 && SDL_JoystickGetButton(stick.joystick, 1);
}

}  // namespace platform
