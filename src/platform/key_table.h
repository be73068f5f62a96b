// The keys of a 102-key PC keyboard by their set-1 make codes: the one table that scripts and demos, the
// settings file and the setup screen all read their keys from.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/keys.h"

namespace platform {

// What a key does on a menu (the setup screen): the arrows move, Enter chooses, Escape goes back, Backspace and
// Delete clear. The keypad's arrows move as the grey ones do.
enum class MenuMove : uint8_t { none, up, down, left, right, choose, back, clear };

struct PcKey {
    uint8_t make;                // set-1 make code
    bool extended;               // sent after 0E0h: the grey keys
    std::string_view script;     // as scripts and demos name it; empty when they cannot
    std::string_view setting;    // as the settings file and the setup screen name it
    MenuMove menu = MenuMove::none;
    std::string_view also = {};  // another name the settings file reads for it
};

// Every key, each once.
std::span<const PcKey> pc_keys();
// The key at that place; nullptr when no key of the keyboard sends it.
const PcKey* pc_key(KeyCode code);

// A key pressed, as a menu reads the keyboard: Alt held with it (never for an Alt key itself), and what it
// does on the menu.
struct PressedKey {
    KeyCode key;
    bool alt = false;
    MenuMove menu = MenuMove::none;
};
// Takes one byte of the keyboard's stream; true when it completes a press. e0 carries an 0E0h prefix to the
// byte after it, alt whether either Alt key is held; both live as long as the stream.
bool read_key_byte(uint8_t byte, bool& e0, bool& alt, PressedKey& press);

}  // namespace platform
