// Host keys to set-1 make codes, by physical position, as a 102-key PC keyboard sends them. The grey keys
// (cursor block, Insert/Delete, grey Enter and "/", right Ctrl and Alt) carry the 0E0h prefix.
#include "platform/sdl/sdl_keys.h"

namespace platform {

// Tries three contiguous scancode ranges by arithmetic, then a switch for the rest. It returns the
// make code and whether the key takes the 0E0h prefix.
KeyCode set1_key(SDL_Scancode sc) {
    // Letters in the order A..Z, by their make codes.
    static constexpr uint8_t letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
    };
    // The index is the letter's place in the alphabet. C is index 2, so it gives 2Eh.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return {letters[sc - SDL_SCANCODE_A], false};
    // SDL counts the digit row 1..9, 0; so does the keyboard, from 02h.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return {uint8_t(0x02 + (sc - SDL_SCANCODE_1)), false};
    // F1..F10 run from 3Bh, so F5 is 3Bh + 4 = 3Fh. F11 and F12 do not follow on; they are 57h and
    // 58h below.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return {uint8_t(0x3B + (sc - SDL_SCANCODE_F1)), false};

    switch (sc) {
        case SDL_SCANCODE_ESCAPE: return {0x01, false};
        case SDL_SCANCODE_MINUS: return {0x0C, false};
        case SDL_SCANCODE_EQUALS: return {0x0D, false};
        case SDL_SCANCODE_BACKSPACE: return {0x0E, false};
        case SDL_SCANCODE_TAB: return {0x0F, false};
        case SDL_SCANCODE_LEFTBRACKET: return {0x1A, false};
        case SDL_SCANCODE_RIGHTBRACKET: return {0x1B, false};
        // Main Enter and keypad Enter (below) share 1Ch and differ only in the prefix. The same
        // holds for the Ctrl pair at 1Dh, the Alt pair at 38h, and slash against keypad divide at
        // 35h.
        case SDL_SCANCODE_RETURN: return {0x1C, false};
        case SDL_SCANCODE_LCTRL: return {0x1D, false};
        case SDL_SCANCODE_SEMICOLON: return {0x27, false};
        case SDL_SCANCODE_APOSTROPHE: return {0x28, false};
        case SDL_SCANCODE_GRAVE: return {0x29, false};
        case SDL_SCANCODE_LSHIFT: return {0x2A, false};
        case SDL_SCANCODE_BACKSLASH: return {0x2B, false};
        case SDL_SCANCODE_COMMA: return {0x33, false};
        case SDL_SCANCODE_PERIOD: return {0x34, false};
        case SDL_SCANCODE_SLASH: return {0x35, false};
        case SDL_SCANCODE_RSHIFT: return {0x36, false};
        // Keypad * is 37h with no prefix; Print Screen shares 37h with the prefix.
        case SDL_SCANCODE_KP_MULTIPLY: return {0x37, false};
        case SDL_SCANCODE_LALT: return {0x38, false};
        case SDL_SCANCODE_SPACE: return {0x39, false};
        case SDL_SCANCODE_CAPSLOCK: return {0x3A, false};
        case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45, false};
        case SDL_SCANCODE_SCROLLLOCK: return {0x46, false};
        // The keypad digits share their make codes with the grey cursor block below, 47h..53h.
        // Only the extended flag tells Home from keypad 7.
        case SDL_SCANCODE_KP_7: return {0x47, false};
        case SDL_SCANCODE_KP_8: return {0x48, false};
        case SDL_SCANCODE_KP_9: return {0x49, false};
        case SDL_SCANCODE_KP_MINUS: return {0x4A, false};
        case SDL_SCANCODE_KP_4: return {0x4B, false};
        case SDL_SCANCODE_KP_5: return {0x4C, false};
        case SDL_SCANCODE_KP_6: return {0x4D, false};
        case SDL_SCANCODE_KP_PLUS: return {0x4E, false};
        case SDL_SCANCODE_KP_1: return {0x4F, false};
        case SDL_SCANCODE_KP_2: return {0x50, false};
        case SDL_SCANCODE_KP_3: return {0x51, false};
        case SDL_SCANCODE_KP_0: return {0x52, false};
        case SDL_SCANCODE_KP_PERIOD: return {0x53, false};
        case SDL_SCANCODE_NONUSBACKSLASH: return {0x56, false};
        case SDL_SCANCODE_F11: return {0x57, false};
        case SDL_SCANCODE_F12: return {0x58, false};

        case SDL_SCANCODE_KP_ENTER: return {0x1C, true};
        case SDL_SCANCODE_RCTRL: return {0x1D, true};
        case SDL_SCANCODE_KP_DIVIDE: return {0x35, true};
        case SDL_SCANCODE_PRINTSCREEN: return {0x37, true};
        case SDL_SCANCODE_RALT: return {0x38, true};
        case SDL_SCANCODE_HOME: return {0x47, true};
        case SDL_SCANCODE_UP: return {0x48, true};
        case SDL_SCANCODE_PAGEUP: return {0x49, true};
        case SDL_SCANCODE_LEFT: return {0x4B, true};
        case SDL_SCANCODE_RIGHT: return {0x4D, true};
        case SDL_SCANCODE_END: return {0x4F, true};
        case SDL_SCANCODE_DOWN: return {0x50, true};
        case SDL_SCANCODE_PAGEDOWN: return {0x51, true};
        case SDL_SCANCODE_INSERT: return {0x52, true};
        case SDL_SCANCODE_DELETE: return {0x53, true};
        // The GUI and Application keys also take the prefix, at 5Bh..5Dh.
        case SDL_SCANCODE_LGUI: return {0x5B, true};
        case SDL_SCANCODE_RGUI: return {0x5C, true};
        case SDL_SCANCODE_APPLICATION: return {0x5D, true};
        // Any scancode not matched above, such as F13 or media keys, gives make 0.
        default: return {};
    }
}

}  // namespace platform
