// Joysticks and gamepads as the game port's sticks 1 and 2.
#include <algorithm>

#include "platform/sdl/sdl_system.h"

namespace platform {

// A missing joystick subsystem only means no joystick.
void SdlSystem::start_sticks() {
    sticks_started_ = true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) open_sticks();
}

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

namespace {

bool held(SDL_GameController* pad, SDL_Joystick* joystick, int button) {
    if (button < 0) return false;
    if (pad) return button < SDL_CONTROLLER_BUTTON_MAX &&
                    SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button)) != 0;
    return button < SDL_JoystickNumButtons(joystick) && SDL_JoystickGetButton(joystick, button) != 0;
}

// Within the dead zone around the centre, the stick reads as centred.
int16_t outside_dead_zone(int16_t axis) {
    const int zone = pad_settings().dead_zone * 32767 / 100;
    return (axis > -zone && axis < zone) ? int16_t{0} : axis;
}

}  // namespace

void SdlSystem::read_pad(PadView& out) {
    out = {};
    if (display_gone_under()) return;
    const Stick& stick = sticks_[0];
    if (!stick.joystick) return;
    out.connected = true;
    const char* name = stick.pad ? SDL_GameControllerName(stick.pad) : SDL_JoystickName(stick.joystick);
    out.name = name ? name : "";
    for (int b = 0; b < 32; ++b)
        if (held(stick.pad, stick.joystick, b)) out.buttons |= 1u << b;
    if (stick.pad) {
        out.x = SDL_GameControllerGetAxis(stick.pad, SDL_CONTROLLER_AXIS_LEFTX);
        out.y = SDL_GameControllerGetAxis(stick.pad, SDL_CONTROLLER_AXIS_LEFTY);
    } else if (SDL_JoystickNumAxes(stick.joystick) >= 2) {
        out.x = SDL_JoystickGetAxis(stick.joystick, 0);
        out.y = SDL_JoystickGetAxis(stick.joystick, 1);
    }
}

// The pad's pause and quit buttons press the game's own P and Esc keys.
void SdlSystem::pad_keys() {
    const Stick& stick = sticks_[0];
    const PadSettings& pad = pad_settings();
    auto key = [&](int button, bool& was_down, Action action) {
        const bool down = stick.joystick && held(stick.pad, stick.joystick, button);
        if (down == was_down) return;
        was_down = down;
        const uint8_t make = action_info(action).game_byte;
        if (down) host_key_down(make, false);
        else host_key_up(make, false);
    };
    key(pad.pause, pad_pause_down_, Action::pause);
    key(pad.quit, pad_quit_down_, Action::quit);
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
        out.x = outside_dead_zone(SDL_GameControllerGetAxis(stick.pad, SDL_CONTROLLER_AXIS_LEFTX));
        out.y = outside_dead_zone(SDL_GameControllerGetAxis(stick.pad, SDL_CONTROLLER_AXIS_LEFTY));
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) out.x = -32768;
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) out.x = 32767;
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_UP)) out.y = -32768;
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) out.y = 32767;
        // Buttons 1 and 2 are the player's choice, south and east unless changed.
        out.button1 = held(stick.pad, stick.joystick, pad_settings().fire);
        out.button2 = held(stick.pad, stick.joystick, pad_settings().button2);
        return;
    }
    if (SDL_JoystickNumAxes(stick.joystick) >= 2) {
        out.x = outside_dead_zone(SDL_JoystickGetAxis(stick.joystick, 0));
        out.y = outside_dead_zone(SDL_JoystickGetAxis(stick.joystick, 1));
    }
    out.button1 = held(nullptr, stick.joystick, pad_settings().fire);
    out.button2 = held(nullptr, stick.joystick, pad_settings().button2);
}

}  // namespace platform
