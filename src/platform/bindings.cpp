// The player's keys, and the names of the keys of a 102-key PC keyboard by their set-1 make codes.
#include "platform/bindings.h"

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

struct NamedKey {
    std::string_view name;
    uint8_t make;
    bool extended;
};
constexpr NamedKey names[] = {
    {"Escape", 0x01, false},     {"-", 0x0C, false},          {"=", 0x0D, false},
    {"Backspace", 0x0E, false},  {"Tab", 0x0F, false},        {"[", 0x1A, false},
    {"]", 0x1B, false},          {"Enter", 0x1C, false},      {"Left Ctrl", 0x1D, false},
    {";", 0x27, false},          {"'", 0x28, false},          {"`", 0x29, false},
    {"Left Shift", 0x2A, false}, {"\\", 0x2B, false},         {".", 0x34, false},
    {"/", 0x35, false},          {"Right Shift", 0x36, false}, {"Keypad *", 0x37, false},
    {"Left Alt", 0x38, false},   {"Space", 0x39, false},      {"Caps Lock", 0x3A, false},
    {"Num Lock", 0x45, false},   {"Scroll Lock", 0x46, false}, {"Keypad 7", 0x47, false},
    {"Keypad 8", 0x48, false},   {"Keypad 9", 0x49, false},   {"Keypad -", 0x4A, false},
    {"Keypad 4", 0x4B, false},   {"Keypad 5", 0x4C, false},   {"Keypad 6", 0x4D, false},
    {"Keypad +", 0x4E, false},   {"Keypad 1", 0x4F, false},   {"Keypad 2", 0x50, false},
    {"Keypad 3", 0x51, false},   {"Keypad 0", 0x52, false},   {"Keypad .", 0x53, false},
    {"102nd key", 0x56, false},  {"F11", 0x57, false},        {"F12", 0x58, false},
    {"Keypad Enter", 0x1C, true}, {"Right Ctrl", 0x1D, true}, {"Keypad /", 0x35, true},
    {"Print Screen", 0x37, true}, {"Right Alt", 0x38, true},  {"Home", 0x47, true},
    {"Up", 0x48, true},          {"PageUp", 0x49, true},      {"Left", 0x4B, true},
    {"Right", 0x4D, true},       {"End", 0x4F, true},         {"Down", 0x50, true},
    {"PageDown", 0x51, true},    {"Insert", 0x52, true},      {"Delete", 0x53, true},
    {"Left Windows", 0x5B, true}, {"Right Windows", 0x5C, true}, {"Menu", 0x5D, true},
};
// The comma separates keys in the settings file, so its key goes by its name.
constexpr NamedKey other_names[] = {{"Comma", 0x33, false}, {"Return", 0x1C, false}, {"Esc", 0x01, false}};

constexpr std::string_view letter_rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM", "1234567890"};
constexpr uint8_t row_start[] = {0x10, 0x1E, 0x2C, 0x02};

bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string plain_key_name(uint8_t make, bool extended) {
    if (!extended) {
        for (int r = 0; r < 4; ++r)
            if (make >= row_start[r] && make < row_start[r] + letter_rows[r].size())
                return std::string(1, letter_rows[r][make - row_start[r]]);
        if (make >= 0x3B && make <= 0x44) return "F" + std::to_string(make - 0x3A);
        if (make == 0x33) return "Comma";
    }
    for (const auto& n : names)
        if (n.make == make && n.extended == extended) return std::string(n.name);
    char code[16];
    std::snprintf(code, sizeof code, "%s%02X", extended ? "E0 " : "", make);
    return code;  // a key without a name: a make code the host will not send
}

Bindings current = default_bindings();
// What each key sends to the game, by extended and make code.
std::array<std::array<KeyCode, 128>, 2> game_keys;

void make_game_keys() {
    for (int e = 0; e < 2; ++e)
        for (int m = 0; m < 128; ++m) game_keys[e][m] = {static_cast<uint8_t>(m), e == 1};
    std::array<std::array<bool, 128>, 2> given{};
    // An action's keys of old mean nothing once the action has others, unless they are given again.
    for (int a = 0; a < action_count; ++a) {
        if (actions[a].game_byte == 0 || current[a] == actions[a].defaults) continue;
        for (const BoundKey& k : actions[a].defaults)
            if (k.make) game_keys[k.extended][k.make & 0x7F] = {};
    }
    for (int a = 0; a < action_count; ++a) {
        if (actions[a].game_byte == 0) continue;
        for (const BoundKey& k : current[a]) {
            if (!k.make || given[k.extended][k.make & 0x7F]) continue;
            given[k.extended][k.make & 0x7F] = true;
            const bool own = std::find(actions[a].defaults.begin(), actions[a].defaults.end(), k) !=
                             actions[a].defaults.end();
            // A key of the action's own keeps its bytes (0E0h and all), as the keyboard sent them.
            game_keys[k.extended][k.make & 0x7F] = own ? KeyCode{k.make, k.extended} : KeyCode{actions[a].game_byte, false};
        }
    }
}

const bool game_keys_made = (make_game_keys(), true);

}  // namespace

const ActionInfo& action_info(Action action) { return actions[static_cast<int>(action)]; }

Bindings default_bindings() {
    Bindings b;
    for (int a = 0; a < action_count; ++a) b[a] = actions[a].defaults;
    return b;
}

std::string key_name(BoundKey k) {
    if (!k.make) return {};
    return (k.alt ? "Alt+" : "") + plain_key_name(k.make, k.extended);
}

bool key_from_name(std::string_view name, BoundKey& k) {
    k = {};
    if (name.size() > 4 && same_text(name.substr(0, 4), "Alt+")) {
        k.alt = true;
        name.remove_prefix(4);
    }
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        for (int r = 0; r < 4; ++r)
            if (const auto at = letter_rows[r].find(c); at != std::string_view::npos) {
                k.make = static_cast<uint8_t>(row_start[r] + at);
                return true;
            }
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (char c : name.substr(1)) n = (c >= '0' && c <= '9' && n < 100) ? n * 10 + (c - '0') : 100;
        if (n >= 1 && n <= 10) {
            k.make = static_cast<uint8_t>(0x3A + n);
            return true;
        }
    }
    for (const auto* table : {std::begin(names), std::begin(other_names)}) {
        const auto* end = table == std::begin(names) ? std::end(names) : std::end(other_names);
        for (const auto* n = table; n != end; ++n)
            if (same_text(n->name, name)) {
                k.make = n->make;
                k.extended = n->extended;
                return true;
            }
    }
    k = {};
    return false;
}

void set_bindings(const Bindings& b) {
    current = b;
    make_game_keys();
}

const Bindings& bindings() { return current; }

KeyCode bound_game_key(KeyCode k) { return game_keys[k.extended][k.make & 0x7F]; }

bool is_window_action(KeyCode k, bool alt, Action action) {
    for (const BoundKey& b : current[static_cast<int>(action)])
        if (b.make && b.make == k.make && b.extended == k.extended && (!b.alt || alt)) return true;
    return false;
}

bool is_window_key(KeyCode k, bool alt) {
    return is_window_action(k, alt, Action::fullscreen) || is_window_action(k, alt, Action::screenshot);
}

namespace {
PadSettings pad;
}  // namespace

void set_pad_settings(const PadSettings& p) { pad = p; }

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
    if (button < 0) return "none";
    if (button < pad_buttons) return std::string(pad_names[button]);
    return std::to_string(button);
}

}  // namespace platform
