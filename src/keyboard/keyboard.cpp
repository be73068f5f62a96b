#include "keyboard/keyboard.h"

#include "platform/platform.h"

namespace keyboard {

char CH = 1;
bool FUNCT = false;
std::array<std::array<bool, 4>, 10> NP{};
std::array<std::array<bool, 11>, 6> KEYLIST{};
bool ESC = false, ENTER = false, SPACE = false, BSPC = false, PLUS = false, MINUS = false, LSHFT = false,
     RSHFT = false;
bool CLEARED = true;
uint8_t MKEY = 0, PORTB = 0, C1 = 0, C2 = 0;

const std::array<const char*, 5> KEYBD = {"", "QWERTYUIOP", "ASDFGHJKL;", "ZXCVBNM,./", "1234567890"};
const std::array<uint8_t, 6> ROWST = {0, 0x10, 0x1E, 0x2C, 0x02, 0x3B};
const std::array<std::array<uint8_t, 3>, 10> NUMPD = {{
    {0, 0, 0},
    {0, 0x2C, 0x4F},  // Z, keypad 1 (End)
    {0, 0x2D, 0x50},  // X, keypad 2 (Down)
    {0, 0x2E, 0x51},  // C, keypad 3 (PgDn)
    {0, 0x1E, 0x4B},  // A, keypad 4 (Left)
    {0, 0x1F, 0x4C},  // S, keypad 5
    {0, 0x20, 0x4D},  // D, keypad 6 (Right)
    {0, 0x10, 0x47},  // Q, keypad 7 (Home)
    {0, 0x11, 0x48},  // W, keypad 8 (Up)
    {0, 0x12, 0x49},  // E, keypad 9 (PgUp)
}};

constexpr uint8_t BREAK = 0x80;

void NEWKEYPROC(uint8_t byte) {
    MKEY = byte;
    PORTB = MKEY;
    CH = 1;
    FUNCT = false;

    // Direction keys: letters first, then the keypad. Every entry is looked at, matched or not.
    for (C2 = 1; C2 <= 2; ++C2) {
        for (C1 = 1; C1 <= 9; ++C1) {
            const uint8_t make = NUMPD[C1][C2];
            if (PORTB == make) {
                NP[C1][C2] = true;
                CH = static_cast<char>(make);
                FUNCT = true;
            } else if (PORTB == static_cast<uint8_t>(make + BREAK)) {
                NP[C1][C2] = false;
            }
        }
    }

    // The five rows of ten keys. The letters of the direction block end with their letter in CH.
    for (C1 = 1; C1 <= 5; ++C1) {
        for (C2 = 0; C2 <= 9; ++C2) {
            const uint8_t make = static_cast<uint8_t>(ROWST[C1] + C2);
            if (PORTB == make) {
                KEYLIST[C1][C2 + 1] = true;
                if (C1 <= 4) {
                    CH = KEYBD[C1][C2];
                } else {
                    FUNCT = true;
                    CH = static_cast<char>(0x3B + C2);
                }
            } else if (PORTB == static_cast<uint8_t>(make + BREAK)) {
                KEYLIST[C1][C2 + 1] = false;
            }
        }
    }

    switch (PORTB) {
        case 0x01: ESC = true; break;
        case 0x81: ESC = false; break;
        case 0x0C:
        case 0x4A: MINUS = true; CH = '-'; break;
        case 0x8C:
        case 0xCA: MINUS = false; break;
        case 0x0D:
        case 0x4E: PLUS = true; CH = '+'; break;
        case 0x8D:
        case 0xCE: PLUS = false; break;
        case 0x0E: BSPC = true; CH = 8; break;
        case 0x8E: BSPC = false; break;
        case 0x1C: ENTER = true; CH = 13; break;
        case 0x9C: ENTER = false; break;
        case 0x2A: LSHFT = true; break;
        case 0xAA: LSHFT = false; break;
        case 0x36: RSHFT = true; break;
        case 0xB6: RSHFT = false; break;
        case 0x39: SPACE = true; CH = ' '; break;
        case 0xB9: SPACE = false; break;
        default: break;
    }
    // The platform acknowledges the byte itself; there is no controller to answer here.
}

void CLEARBUFFER() {
    while (CH != 1) platform::wait_for_input();
    while (ESC || SPACE || ENTER || BSPC) platform::wait_for_input();
}

void CLEARKEYINT() {
    if (!CLEARED) platform::remove_key_decoder();
    CLEARED = true;
}

void init_keyboard() {
    SPACE = ESC = ENTER = BSPC = LSHFT = RSHFT = PLUS = MINUS = false;
    platform::add_exit_handler(CLEARKEYINT);
    for (auto& row : KEYLIST) row.fill(false);
    for (auto& row : NP) row.fill(false);
    // No reset answer has come through yet, and a wait for a released key must not hang on that.
    CH = 1;
    FUNCT = false;
    platform::install_key_decoder(NEWKEYPROC);
    CLEARED = false;
    // The keyboard answers its reset command (0FFh) with 0FAh (acknowledge) and 0AAh (self-test passed);
    // both reach the decoder at the next poll like any other byte.
    platform::feed_key_byte(0xFA);
    platform::feed_key_byte(0xAA);
}

}  // namespace keyboard
