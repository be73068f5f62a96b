// KEYBOARD: decodes every byte the keyboard sends (set-1 make and break codes, 0E0h prefixes) into key-down
// flags, two key tables and the character of the last key pressed. The rest of the game only polls these.
#pragma once

#include <array>
#include <cstdint>

namespace keyboard {

// Character of the most recent byte when it was a recognised key press, otherwise chr(1).
extern char CH;
// The most recent byte was a function key or a key of NUMPD (keypad digits and Q W E A S D Z X C).
extern bool FUNCT;
// NP[d][1] letter key at keypad digit d's place, NP[d][2] the keypad key d; NP[d][3] is never set. [1..9][1..3]
extern std::array<std::array<bool, 4>, 10> NP;
// Rows 1..5 (Q..P, A..;, Z../, 1..0, F1..F10), keys 1..10.
extern std::array<std::array<bool, 11>, 6> KEYLIST;
extern bool ESC, ENTER, SPACE, BSPC, PLUS, MINUS, LSHFT, RSHFT;
// False while the decoder is installed.
extern bool CLEARED;
// Working storage of the decoder.
extern uint8_t MKEY, PORTB, C1, C2;

extern const std::array<const char*, 5> KEYBD;            // [1..4]
extern const std::array<uint8_t, 6> ROWST;                // [1..5]
extern const std::array<std::array<uint8_t, 3>, 10> NUMPD;  // [1..9][1..2]

// The module's initialisation: clears the flags, registers CLEARKEYINT on the exit chain, installs the
// decoder and sends the keyboard its reset command.
void init_keyboard();
// Decodes one byte from the keyboard.
void NEWKEYPROC(uint8_t byte);
// Waits until the last byte was no character key, then until Esc, Space, Enter and Backspace are up.
void CLEARBUFFER();
// Exit handler: takes the decoder out (once).
void CLEARKEYINT();

}  // namespace keyboard
