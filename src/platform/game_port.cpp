// The game port: each stick as the backend reads it, unless a script has taken that stick over.
#include <array>
#include <optional>

#include "platform/platform.h"

namespace platform {

namespace {

// Indexed by stick number, so slot 0 is never used; an empty slot means the backend supplies that
// stick.
std::array<std::optional<GamePortStick>, 3> scripted_sticks;  // [1..2]
std::function<void(int, const GamePortStick&)> port_observer;

// A button number outside 0..31 reads as not held, so no setting can shift past the 32-bit mask.
bool held(const StickInput& in, int button) { return button >= 0 && button < 32 && ((in.buttons >> button) & 1u) != 0; }

// Within the dead zone around the centre, the stick reads as centred.
int16_t outside_dead_zone(int16_t axis, int dead_zone) {
    // The dead zone is a percentage of full deflection: 10 gives 10 * 32767 / 100 = 3276, so axes
    // from -3275 to 3275 read as 0.
    const int zone = dead_zone * 32767 / 100;
    return (axis > -zone && axis < zone) ? int16_t{0} : axis;
}

}  // namespace

GamePortStick game_port_stick(const StickInput& in, const PadSettings& pad) {
    GamePortStick out;
    if (!in.connected) return out;
    out.connected = true;
    out.x = outside_dead_zone(in.x, pad.dead_zone);
    out.y = outside_dead_zone(in.y, pad.dead_zone);
    // The d-pad overrides the axis after the dead zone; with both left and right held, right wins
    // because it is set last.
    if (in.standard) {
        if (held(in, pad_dpad_left)) out.x = -32768;
        if (held(in, pad_dpad_right)) out.x = 32767;
        if (held(in, pad_dpad_up)) out.y = -32768;
        if (held(in, pad_dpad_down)) out.y = 32767;
    }
    out.button1 = held(in, pad.fire);
    out.button2 = held(in, pad.button2);
    return out;
}

PadKeysDown pad_keys_down(const StickInput& in, const PadSettings& pad) {
    if (!in.connected) return {};
    return {held(in, pad.pause), held(in, pad.quit)};
}

// A backend that does not override this reports a disconnected stick.
void System::read_game_port(int, GamePortStick& out) { out = {}; }

GamePortStick read_game_port(int stick) {
    GamePortStick out;
    // Any other stick number reads as disconnected, and the observer is not told.
    if (stick < 1 || stick > 2) return out;
    if (scripted_sticks[stick]) out = *scripted_sticks[stick];
    else if (System* backend = detail::backend()) backend->read_game_port(stick, out);
    if (port_observer) port_observer(stick, out);
    return out;
}

void script_game_port(int stick, const GamePortStick& state) {
    if (stick >= 1 && stick <= 2) scripted_sticks[stick] = state;
}

void release_scripted_game_port() { scripted_sticks.fill(std::nullopt); }

void set_game_port_observer(std::function<void(int, const GamePortStick&)> observer) {
    port_observer = std::move(observer);
}

}  // namespace platform
