// Joysticks and gamepads as the game port's sticks 1 and 2.
#include <algorithm>

#include "platform/sdl/sdl_system.h"

namespace platform {

// A missing joystick subsystem only means no joystick.
void SdlSystem::start_sticks() {
    // Set before the attempt so that pump_events does not try again every poll when the joystick
    // subsystem fails to start.
    sticks_started_ = true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) open_sticks();
}

void SdlSystem::open_sticks() {
    // Walks every device index and skips those already open by instance ID. Calling it again on
    // each device-added event therefore opens only new devices.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool open = false;
        for (const auto& stick : sticks_) open = open || (stick.joystick && SDL_JoystickInstanceID(stick.joystick) == id);
        if (open) continue;
        auto free = std::find_if(sticks_.begin(), sticks_.end(), [](const Stick& s) { return !s.joystick; });
        // Once both slots are full, further devices stay unopened until close_stick frees a slot.
        if (free == sticks_.end()) return;
        // A device SDL knows as a game controller is opened as one, with its joystick handle taken
        // from the controller. If that open fails, the device is opened as a plain joystick.
        if (SDL_IsGameController(i) && (free->pad = SDL_GameControllerOpen(i)) != nullptr)
            free->joystick = SDL_GameControllerGetJoystick(free->pad);
        else
            free->joystick = SDL_JoystickOpen(i);
    }
}

void SdlSystem::close_stick(SDL_JoystickID id) {
    for (auto& stick : sticks_) {
        if (!stick.joystick || SDL_JoystickInstanceID(stick.joystick) != id) continue;
        // A pad's joystick belongs to the controller, so only the controller is closed.
        if (stick.pad) SDL_GameControllerClose(stick.pad);
        else SDL_JoystickClose(stick.joystick);
        // Clears both handles, which marks the slot free for open_sticks.
        stick = {};
    }
}

namespace {

// Lets the pad's d-pad button numbers pass straight into SDL's controller button enum in held.
static_assert(pad_dpad_up == SDL_CONTROLLER_BUTTON_DPAD_UP && pad_dpad_down == SDL_CONTROLLER_BUTTON_DPAD_DOWN &&
              pad_dpad_left == SDL_CONTROLLER_BUTTON_DPAD_LEFT && pad_dpad_right == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

// A button past the controller's enum or past the joystick's own count reads as not held.
bool held(SDL_GameController* pad, SDL_Joystick* joystick, int button) {
    if (pad) return button < SDL_CONTROLLER_BUTTON_MAX &&
                    SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button)) != 0;
    return button < SDL_JoystickNumButtons(joystick) && SDL_JoystickGetButton(joystick, button) != 0;
}

// What an open device gives: a pad's left stick and buttons, or a joystick's first two axes and buttons.
StickInput read_stick(SDL_GameController* pad, SDL_Joystick* joystick) {
    StickInput in;
    // An empty slot gives connected false and all inputs zero.
    if (!joystick) return in;
    in.connected = true;
    in.standard = pad != nullptr;
    // Bit b of buttons is button b, for up to 32 buttons.
    for (int b = 0; b < 32; ++b)
        if (held(pad, joystick, b)) in.buttons |= 1u << b;
    if (pad) {
        in.x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        in.y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    } else if (SDL_JoystickNumAxes(joystick) >= 2) {
        in.x = SDL_JoystickGetAxis(joystick, 0);
        in.y = SDL_JoystickGetAxis(joystick, 1);
    }
    return in;
}

}  // namespace

// Only slot 0, stick 1, is reported here.
void SdlSystem::read_pad(PadView& out) {
    out = {};
    // Nothing is read once the display has gone.
    if (display_gone_under()) return;
    const Stick& stick = sticks_[0];
    if (!stick.joystick) return;
    const StickInput in = read_stick(stick.pad, stick.joystick);
    out.connected = true;
    const char* name = stick.pad ? SDL_GameControllerName(stick.pad) : SDL_JoystickName(stick.joystick);
    out.name = name ? name : "";
    out.buttons = in.buttons;
    out.x = in.x;
    out.y = in.y;
}

// The pad's pause and quit buttons press the game's own P and Esc keys.
void SdlSystem::pad_keys() {
    const Stick& stick = sticks_[0];
    // An empty slot reads as not connected, so no key is pressed.
    const PadKeysDown down = pad_keys_down(read_stick(stick.pad, stick.joystick), pad_settings());
    // Sends a key only when the state changes, keeping the last state in was_down. A held button
    // gives one press and one release, not a repeat each poll.
    auto key = [&](bool now_down, bool& was_down, Action action) {
        if (now_down == was_down) return;
        was_down = now_down;
        const uint8_t make = action_info(action).game_byte;
        if (now_down) host_key_down(make, false);
        else host_key_up(make, false);
    };
    key(down.pause, pad_pause_down_, Action::pause);
    key(down.quit, pad_quit_down_, Action::quit);
}

void SdlSystem::read_game_port(int number, GamePortStick& out) {
    out = {};
    // Port numbers 1 and 2 map to slots 0 and 1; any other number leaves out zeroed.
    if (number < 1 || number > 2 || display_gone_under()) return;
    const Stick& stick = sticks_[number - 1];
    out = game_port_stick(read_stick(stick.pad, stick.joystick), pad_settings());
}

}  // namespace platform
