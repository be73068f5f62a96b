// The game port: each stick as the backend reads it, unless a script has taken that stick over.
#include <array>
#include <optional>

#include "platform/platform.h"

namespace platform {

namespace {

std::array<std::optional<GamePortStick>, 3> scripted_sticks;  // [1..2]
std::function<void(int, const GamePortStick&)> port_observer;

}  // namespace

void System::read_game_port(int, GamePortStick& out) { out = {}; }

GamePortStick read_game_port(int stick) {
    GamePortStick out;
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
