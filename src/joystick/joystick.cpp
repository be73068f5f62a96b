#include "joystick/joystick.h"

#include <algorithm>

#include "platform/platform.h"

namespace joystick {

uint16_t JOYMAXCT = 5000;
std::array<int16_t, 3> STICKX{}, STICKY{};
std::array<bool, 3> BUTTON1{}, BUTTON2{};
const std::array<std::array<uint8_t, 3>, 3> BMASK{{{0, 0, 0}, {0, 0x10, 0x20}, {0, 0x40, 0x80}}};

namespace {

// How many reads an axis timer runs: an axis from far left (or up) to far right (or down) runs from 1 to
// JOYMAXCT - 1 reads, so a connected stick never reads 0 and never runs past the measurement.
uint16_t timer_reads(int16_t axis) {
    const int32_t span = JOYMAXCT > 2 ? JOYMAXCT - 2 : 0;
    return static_cast<uint16_t>(1 + (static_cast<int32_t>(axis) + 32768) * span / 65535);
}

// The game port byte as the sticks stand `elapsed` reads after a write: bits 0-3 the axis timers (1 while
// running), bits 4-7 the buttons (0 while pressed).
uint8_t port_byte(uint16_t elapsed) {
    uint8_t port = 0xFF;
    for (int n = 0; n < 2; ++n) {
        const platform::GamePortStick s = platform::read_game_port(n + 1);
        if (!s.connected) continue;
        if (elapsed >= timer_reads(s.x)) port &= static_cast<uint8_t>(~(1 << (2 * n)));
        if (elapsed >= timer_reads(s.y)) port &= static_cast<uint8_t>(~(2 << (2 * n)));
        if (s.button1) port &= static_cast<uint8_t>(~BMASK[n + 1][1]);
        if (s.button2) port &= static_cast<uint8_t>(~BMASK[n + 1][2]);
    }
    return port;
}

}  // namespace

void JOYSTKPOS(uint8_t N, int16_t& X, int16_t& Y) {
    // The count of reads with the axis bit up, taken from the timer's length instead of JOYMAXCT reads.
    const platform::GamePortStick s = platform::read_game_port(N % 2 + 1);
    uint16_t x = JOYMAXCT, y = JOYMAXCT;
    if (s.connected) {
        x = std::min(timer_reads(s.x), JOYMAXCT);
        y = std::min(timer_reads(s.y), JOYMAXCT);
    }
    // A timer still running at the last read counts as no answer.
    if (x == JOYMAXCT) x = 0;
    if (y == JOYMAXCT) y = 0;
    X = static_cast<int16_t>(x);
    Y = static_cast<int16_t>(y);
}

bool JOYSTKBTN(uint8_t N, uint8_t NU) {
    if (N > 1 || NU < 1 || NU > 2) return false;
    return (port_byte(0) & BMASK[N + 1][NU]) == 0;
}

bool JOYTHERE() {
    // The write starts the timers; after the delay a connected stick's timers have run out.
    return port_byte(JOYMAXCT) != 0xFF;
}

bool JOY1THERE() {
    int16_t A = 0, B = 0;
    JOYSTKPOS(0, A, B);
    return B != 0;
}

void SETSTICK(int16_t H) {
    if (H < 1 || H > 2) return;
    JOYSTKPOS(static_cast<uint8_t>(H - 1), STICKX[H], STICKY[H]);
    BUTTON1[H] = JOYSTKBTN(static_cast<uint8_t>(H - 1), 1);
    BUTTON2[H] = JOYSTKBTN(static_cast<uint8_t>(H - 1), 2);
}

int32_t GETCLKTICKS() { return static_cast<int32_t>(platform::bios_ticks()); }

void INITJOYMAXCT() {
    STICKX.fill(0);
    STICKY.fill(0);
    BUTTON1.fill(false);
    BUTTON2.fill(false);
    int32_t T1 = 0, T2 = 0;
    do {
        T1 = GETCLKTICKS();
        // The empty loop of 65535 passes: today's machines finish it well inside a tick, so it sleeps
        // instead of spinning until a tick boundary falls inside it.
        platform::idle();
        T2 = GETCLKTICKS();
    } while (T2 <= T1);
    const uint16_t T3 = static_cast<uint16_t>(T2 - T1);
    JOYMAXCT = T3 == 0 ? 5000 : static_cast<uint16_t>(5000u / T3);
    if (JOYMAXCT == 0) JOYMAXCT = 1;
}

}  // namespace joystick
