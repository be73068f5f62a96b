// The player's keys: which keys of the PC keyboard stand for each action. A bound key becomes the action's
// own key byte before the keyboard decoder sees it, so the game (and a demo, which stores what the decoder
// took) never learns of bindings. The window's own actions (full screen, screenshot) are matched here too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace platform {

enum class Action {
    walk_left, walk_right, jump, jump_left, jump_right, ride_down, fire, pause, detail, darker, brighter,
    add_nake, add_simmer, quit,
    fullscreen, screenshot,  // the window's, never the game's
};
constexpr int action_count = 16;
constexpr int keys_per_action = 2;

// A key of the PC keyboard by its set-1 make code; alt: held with Alt (the window's actions only).
struct BoundKey {
    uint8_t make = 0;  // 0: no key
    bool extended = false;
    bool alt = false;
    bool operator==(const BoundKey&) const = default;
};
using ActionKeys = std::array<BoundKey, keys_per_action>;
using Bindings = std::array<ActionKeys, action_count>;

struct ActionInfo {
    std::string_view setting;  // the settings file's name, after "key."
    std::string_view title;    // as the setup screen lists it
    ActionKeys defaults;       // today's keys
    uint8_t game_byte;         // the make code the game reads for it (0: a window action)
};
const ActionInfo& action_info(Action action);
inline const ActionInfo& action_info(int action) { return action_info(static_cast<Action>(action)); }
Bindings default_bindings();

// "Space", "Left Ctrl", "Keypad 4", "Alt+Enter"; empty for no key.
std::string key_name(BoundKey key);
// Reads a name as key_name writes it, in any case; false when no key has that name.
bool key_from_name(std::string_view name, BoundKey& key);

void set_bindings(const Bindings& bindings);
const Bindings& bindings();
// What the game receives for the key at this place: the key itself when it keeps its meaning, the action's
// own key when the player gave it to an action, make 0 when its action went to other keys.
KeyCode bound_game_key(KeyCode key);
// The action a key does in the window when the bindings give it to more than one: a window's action before
// the game's (the window takes its keys before the game sees them), and the first in the order of Action
// within each. A key with Alt does a window action bound with Alt or without, else the game's action of the
// key alone. -1 for none.
int action_of_key(const Bindings& bindings, BoundKey key);
// Whether this key, with Alt held or not, does the window action (a key bound without Alt does it either way).
bool is_window_action(KeyCode key, bool alt, Action action);
// While the setup screen waits for a new key, every key is its answer: the window's actions do nothing.
void capture_keys(bool on);

// The gamepad: which of its buttons (numbered as the host numbers them; -1 none) are the game port's
// buttons 1 and 2, which press the pause and quit keys, and the share of the stick's travel around its
// centre (percent) that reads as the centre.
struct PadSettings {
    int fire = 0, button2 = 1, pause = -1, quit = -1;
    int dead_zone = 0;
    bool operator==(const PadSettings&) const = default;
};
constexpr int pad_buttons = 21;
void set_pad_settings(const PadSettings& pad);
const PadSettings& pad_settings();
std::string pad_button_name(int button);  // "A", "Start", "14"; "none" for -1

// What the first pad sends, as it is, before any of the settings above (the setup screen's live view).
struct PadView {
    bool connected = false;
    std::string name;
    int16_t x = 0, y = 0;  // the left stick, or the first two axes
    uint32_t buttons = 0;  // bit n: button n held
};
PadView read_pad();

}  // namespace platform
