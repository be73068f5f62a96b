// JOYSTICK: two sticks on the game port. A position is measured as the game port gives it, by counting the
// reads (JOYMAXCT of them) during which an axis timer still runs; the buttons read as one port read each.
#pragma once

#include <array>
#include <cstdint>

namespace joystick {

// Port reads in one measurement, calibrated at start (1 to 5000).
extern uint16_t JOYMAXCT;
// The last SETSTICK's results for stick 1 and 2 ([1..2]).
extern std::array<int16_t, 3> STICKX, STICKY;
extern std::array<bool, 3> BUTTON1, BUTTON2;
// The port bit of each button: BMASK[stick][button], [1..2][1..2].
extern const std::array<std::array<uint8_t, 3>, 3> BMASK;

// The module's initialisation: JOYMAXCT from the time the machine takes for an empty loop.
void INITJOYMAXCT();
// Stick H (1 or 2): its position and both buttons into STICKX, STICKY, BUTTON1 and BUTTON2.
void SETSTICK(int16_t H);
// One position measurement of stick 1 (N even) or 2 (N odd); 0 for an axis that does not answer in time.
void JOYSTKPOS(uint8_t N, int16_t& X, int16_t& Y);
// Button NU (1 or 2) of stick N + 1 is down.
bool JOYSTKBTN(uint8_t N, uint8_t NU);
// Some stick answers on the game port.
bool JOYTHERE();
// Stick 1 answers (its y axis gives a reading).
bool JOY1THERE();
// The BIOS timer ticks since midnight.
int32_t GETCLKTICKS();

}  // namespace joystick
