// The player's keys, and the names the settings file gives them.
#include "platform/bindings.h"

#include "platform/key_table.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace platform {

namespace {

constexpr BoundKey key(uint8_t make, bool extended = false, bool alt = false) { return {make, extended, alt}; }

// In the order of Action. The keypad's keys are the game's; the grey cursor keys send the same codes.
constexpr ActionInfo actions[action_count] = {
    {"left", "Walk left", {key(0x4B), key(0x4B, true)}, 0x4B},
    {"right", "Walk right", {key(0x4D), key(0x4D, true)}, 0x4D},
    {"jump", "Jump", {key(0x48), key(0x48, true)}, 0x48},
    {"jump_left", "Jump left", {key(0x47), key(0x47, true)}, 0x47},
    {"jump_right", "Jump right", {key(0x49), key(0x49, true)}, 0x49},
    {"down", "Ride down", {key(0x50), key(0x50, true)}, 0x50},
    {"fire", "Fire", {key(0x39)}, 0x39},
    {"pause", "Pause", {key(0x19)}, 0x19},
    {"detail", "Detail", {key(0x20), key(0x44)}, 0x20},
    {"darker", "Darker", {key(0x0C), key(0x4A)}, 0x0C},
    {"brighter", "Brighter", {key(0x0D), key(0x4E)}, 0x0D},
    {"nake", "Add a nake", {key(0x1E), key(0x41)}, 0x1E},
    {"simmer", "Add a simmer", {key(0x1F)}, 0x1F},
    {"quit", "Quit", {key(0x01)}, 0x01},
    {"fullscreen", "Full screen", {key(0x1C, false, true), key(0x1C, true, true)}, 0},
    {"screenshot", "Screenshot", {key(0x58)}, 0},
};

// Compares ASCII text without regard to case; strings of different lengths fail before any
// character is compared.
bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// This is defined before game_keys_made in this file, so it already holds the defaults when the
// table is first built.
Bindings current = default_bindings();
// What each key sends to the game, by extended and make code.
std::array<std::array<KeyCode, 128>, 2> game_keys;

// Rebuilds game_keys from current in three steps: every code first maps to itself, then the
// default keys of rebound actions are silenced, then each bound key is assigned.
void make_game_keys() {
    for (int e = 0; e < 2; ++e)
        for (int m = 0; m < 128; ++m) game_keys[e][m] = {static_cast<uint8_t>(m), e == 1};
    std::array<std::array<bool, 128>, 2> given{};
    // An action's keys of old mean nothing once the action has others, unless they are given again.
    for (int a = 0; a < action_count; ++a) {
        // Window actions and actions still on their defaults are skipped. Otherwise the action's
        // default keys send make 0: with fire moved off 39h, for example, 39h reaches the game as
        // nothing unless it is bound again below.
        if (actions[a].game_byte == 0 || current[a] == actions[a].defaults) continue;
        for (const BoundKey& k : actions[a].defaults)
            if (k.make) game_keys[k.extended][k.make & 0x7F] = {};
    }
    for (int a = 0; a < action_count; ++a) {
        if (actions[a].game_byte == 0) continue;
        for (const BoundKey& k : current[a]) {
            // The first action in Action order that claims a key keeps it, and later bindings of
            // the same key are ignored. Codes are indexed by their low seven bits.
            if (!k.make || given[k.extended][k.make & 0x7F]) continue;
            given[k.extended][k.make & 0x7F] = true;
            // A key taken from elsewhere sends the action's game_byte without 0E0h; for example,
            // make 1Dh bound to fire enters the table as {39h, not extended}.
            const bool own = std::find(actions[a].defaults.begin(), actions[a].defaults.end(), k) !=
                             actions[a].defaults.end();
            // A key of the action's own keeps its bytes (0E0h and all), as the keyboard sent them.
            game_keys[k.extended][k.make & 0x7F] = own ? KeyCode{k.make, k.extended} : KeyCode{actions[a].game_byte, false};
        }
    }
}

// Builds the table during static initialisation, so it is ready before any set_bindings call.
const bool game_keys_made = (make_game_keys(), true);

}  // namespace

const ActionInfo& action_info(Action action) { return actions[static_cast<int>(action)]; }

Bindings default_bindings() {
    Bindings b;
    for (int a = 0; a < action_count; ++a) b[a] = actions[a].defaults;
    return b;
}

// Writes "Alt+" when needed, then the table's setting name, or the make code in hex (with "E0 "
// when extended) if the key has no name.
std::string key_name(BoundKey k) {
    if (!k.make) return {};
    std::string name = k.alt ? "Alt+" : "";
    if (const PcKey* key = pc_key({k.make, k.extended})) return name + std::string(key->setting);
    char code[16];
    std::snprintf(code, sizeof code, "%s%02X", k.extended ? "E0 " : "", k.make);
    return name + code;  // a key without a name: a make code the host will not send
}

bool key_from_name(std::string_view name, BoundKey& k) {
    k = {};
    // The name must have more than four characters, so "Alt+" alone is not read as Alt with an
    // empty key name.
    if (name.size() > 4 && same_text(name.substr(0, 4), "Alt+")) {
        k.alt = true;
        name.remove_prefix(4);
    }
    // F1 to F10 also as F01 or F010.
    std::string function_key;
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        // Any non-digit, or any digit once n has reached 100, pins n at 100, which is out of
        // range. "F010" runs 0, 1, 10 and becomes "F10", while "F1x" stays as written.
        for (char c : name.substr(1)) n = (c >= '0' && c <= '9' && n < 100) ? n * 10 + (c - '0') : 100;
        // The view now points into function_key, which lives until the function returns.
        if (n >= 1 && n <= 10) name = function_key = "F" + std::to_string(n);
    }
    // The first table entry whose setting name or alternative name matches decides the key.
    for (const PcKey& key : pc_keys())
        if (same_text(key.setting, name) || (!key.also.empty() && same_text(key.also, name))) {
            k.make = key.make;
            k.extended = key.extended;
            return true;
        }
    // Clears any Alt flag already parsed, so a failed name leaves k empty.
    k = {};
    return false;
}

void set_bindings(const Bindings& b) {
    current = b;
    make_game_keys();
}

const Bindings& bindings() { return current; }

// The break bit is dropped for the lookup, so a release finds the same entry as its press; the
// result carries no break bit.
KeyCode bound_game_key(KeyCode k) { return game_keys[k.extended][k.make & 0x7F]; }

int action_of_key(const Bindings& b, BoundKey k) {
    if (!k.make) return -1;
    // The first pass takes window actions (game_byte 0) and the second the game's. A key bound
    // with Alt matches only a key held with Alt, while one bound without Alt matches either way.
    // For example, Alt+Enter finds fullscreen in the first pass, but plain Enter skips it and,
    // with the default bindings, gives -1.
    for (const bool window : {true, false})
        for (int a = 0; a < action_count; ++a) {
            if ((actions[a].game_byte == 0) != window) continue;
            for (const BoundKey& bound : b[a])
                if (bound.make == k.make && bound.extended == k.extended && (!bound.alt || k.alt)) return a;
        }
    return -1;
}

namespace {
bool capturing = false;
}  // namespace

void capture_keys(bool on) { capturing = on; }

// While keys are being captured, no key does a window action.
bool is_window_action(KeyCode k, bool alt, Action action) {
    return !capturing && action_of_key(current, {k.make, k.extended, alt}) == static_cast<int>(action);
}

namespace {
PadSettings pad;
}  // namespace

void set_pad_settings(const PadSettings& p) { pad = p; }

// With no backend, the view stays empty and reports no connection.
PadView read_pad() {
    PadView view;
    if (System* backend = detail::backend()) backend->read_pad(view);
    return view;
}

void System::read_pad(PadView& out) { out = {}; }
const PadSettings& pad_settings() { return pad; }

std::string pad_button_name(int button) {
    // A standard pad's buttons, in the host's order.
    static constexpr std::string_view pad_names[] = {
        "A", "B", "X", "Y", "Back", "Guide", "Start", "Left stick", "Right stick", "Left shoulder",
        "Right shoulder", "D-pad up", "D-pad down", "D-pad left", "D-pad right", "Misc", "Paddle 1", "Paddle 2",
        "Paddle 3", "Paddle 4", "Touchpad"};
    // Negative numbers read as "none", and numbers past the table's 21 names are written as
    // digits.
    if (button < 0) return "none";
    if (button < pad_buttons) return std::string(pad_names[button]);
    return std::to_string(button);
}

}  // namespace platform
