// The keys of a 102-key PC keyboard by their set-1 make codes, with their names.
#include "platform/key_table.h"

namespace platform {

namespace {

using M = MenuMove;

// The keys scripts name come first, in the order the usage text lists them; the letters, digits and function
// keys (listed there as ranges) next; the keys only the settings name last.
constexpr PcKey keys[] = {
    {0x01, false, "esc", "Escape", M::back, "Esc"},
    {0x1C, false, "enter", "Enter", M::choose, "Return"},
    {0x39, false, "space", "Space"},
    {0x0E, false, "backspace", "Backspace", M::clear},
    {0x0C, false, "minus", "-"},
    {0x0D, false, "plus", "="},
    {0x2A, false, "lshift", "Left Shift"},
    {0x36, false, "rshift", "Right Shift"},
    // The grey keys.
    {0x48, true, "up", "Up", M::up},
    {0x50, true, "down", "Down", M::down},
    {0x4B, true, "left", "Left", M::left},
    {0x4D, true, "right", "Right", M::right},
    {0x47, true, "home", "Home"},
    {0x4F, true, "end", "End"},
    {0x49, true, "pageup", "PageUp"},
    {0x51, true, "pagedown", "PageDown"},
    {0x52, true, "insert", "Insert"},
    {0x53, true, "delete", "Delete", M::clear},
    {0x1C, true, "kpenter", "Keypad Enter", M::choose},
    {0x35, true, "kpslash", "Keypad /"},
    // The keypad.
    {0x52, false, "kp0", "Keypad 0"},
    {0x4F, false, "kp1", "Keypad 1"},
    {0x50, false, "kp2", "Keypad 2", M::down},
    {0x51, false, "kp3", "Keypad 3"},
    {0x4B, false, "kp4", "Keypad 4", M::left},
    {0x4C, false, "kp5", "Keypad 5"},
    {0x4D, false, "kp6", "Keypad 6", M::right},
    {0x47, false, "kp7", "Keypad 7"},
    {0x48, false, "kp8", "Keypad 8", M::up},
    {0x49, false, "kp9", "Keypad 9"},
    {0x53, false, "kpdot", "Keypad ."},
    {0x4A, false, "kpminus", "Keypad -"},
    {0x4E, false, "kpplus", "Keypad +"},
    {0x37, false, "kpstar", "Keypad *"},
    // The letters and digits, row by row, and the function keys the game knows.
    {0x10, false, "q", "Q"}, {0x11, false, "w", "W"}, {0x12, false, "e", "E"}, {0x13, false, "r", "R"},
    {0x14, false, "t", "T"}, {0x15, false, "y", "Y"}, {0x16, false, "u", "U"}, {0x17, false, "i", "I"},
    {0x18, false, "o", "O"}, {0x19, false, "p", "P"},
    {0x1E, false, "a", "A"}, {0x1F, false, "s", "S"}, {0x20, false, "d", "D"}, {0x21, false, "f", "F"},
    {0x22, false, "g", "G"}, {0x23, false, "h", "H"}, {0x24, false, "j", "J"}, {0x25, false, "k", "K"},
    {0x26, false, "l", "L"},
    {0x2C, false, "z", "Z"}, {0x2D, false, "x", "X"}, {0x2E, false, "c", "C"}, {0x2F, false, "v", "V"},
    {0x30, false, "b", "B"}, {0x31, false, "n", "N"}, {0x32, false, "m", "M"},
    {0x02, false, "1", "1"}, {0x03, false, "2", "2"}, {0x04, false, "3", "3"}, {0x05, false, "4", "4"},
    {0x06, false, "5", "5"}, {0x07, false, "6", "6"}, {0x08, false, "7", "7"}, {0x09, false, "8", "8"},
    {0x0A, false, "9", "9"}, {0x0B, false, "0", "0"},
    {0x3B, false, "f1", "F1"}, {0x3C, false, "f2", "F2"}, {0x3D, false, "f3", "F3"}, {0x3E, false, "f4", "F4"},
    {0x3F, false, "f5", "F5"}, {0x40, false, "f6", "F6"}, {0x41, false, "f7", "F7"}, {0x42, false, "f8", "F8"},
    {0x43, false, "f9", "F9"}, {0x44, false, "f10", "F10"},
    // The rest of the keyboard. The comma separates keys in the settings file, so its key goes by its name.
    {0x0F, false, "", "Tab"},
    {0x1A, false, "", "["},
    {0x1B, false, "", "]"},
    {0x1D, false, "", "Left Ctrl"},
    {0x27, false, "", ";"},
    {0x28, false, "", "'"},
    {0x29, false, "", "`"},
    {0x2B, false, "", "\\"},
    {0x33, false, "", "Comma"},
    {0x34, false, "", "."},
    {0x35, false, "", "/"},
    {0x38, false, "", "Left Alt"},
    {0x3A, false, "", "Caps Lock"},
    {0x45, false, "", "Num Lock"},
    {0x46, false, "", "Scroll Lock"},
    {0x56, false, "", "102nd key"},
    {0x57, false, "", "F11"},
    {0x58, false, "", "F12"},
    {0x1D, true, "", "Right Ctrl"},
    {0x37, true, "", "Print Screen"},
    {0x38, true, "", "Right Alt"},
    {0x5B, true, "", "Left Windows"},
    {0x5C, true, "", "Right Windows"},
    {0x5D, true, "", "Menu"},
};

}  // namespace

std::span<const PcKey> pc_keys() { return keys; }

const PcKey* pc_key(KeyCode code) {
    for (const PcKey& k : keys)
        if (k.make == code.make && k.extended == code.extended) return &k;
    return nullptr;
}

bool read_key_byte(uint8_t byte, bool& e0, bool& alt, PressedKey& press) {
    if (byte == 0xE0) {
        e0 = true;
        return false;
    }
    const bool extended = e0;
    e0 = false;
    const uint8_t make = byte & 0x7F;
    const bool released = byte & 0x80;
    if (make == 0x38) alt = !released;  // either Alt
    if (released) return false;
    const PcKey* key = pc_key({make, extended});
    press = {{make, extended}, alt && make != 0x38, key ? key->menu : MenuMove::none};
    return true;
}

}  // namespace platform
