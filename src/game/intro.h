// Before play: the two text screens, the joystick question and its calibration, and the title sequence.
#pragma once

namespace game {

// The two text screens, each ending in a key wait.
void intro_screens();
// Asks whether to use the joystick when one answers and calibrates it: JOYDO, JCX, JCY.
void SEARCHJOYSTICK();
// The title picture faded in, then the intro animation stopping on its last picture (page 1 active).
void TITLEPAGE();

}  // namespace game
