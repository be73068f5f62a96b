// The screen: the view window copied from page 2, the radar, the level bars, the score and the strobe on
// the dashboard, and the player's sprite in the middle of the view.
#pragma once

#include <array>
#include <cstdint>

namespace game {

// The strobe's brightness profile: 15 down to 0 and back up to 15.
extern const std::array<uint8_t, 31> CLC;

// Once a frame: the pause banner if paused, the view window to the screen, then the status panel.
// Ends by presenting the screen and waiting for the next frame slot.
void UPDATE();
// The radar (composed on page 2, copied to the screen) and the three level bars.
void PAGE1STUFF();
// Level bar H (0 to 2), straight onto the screen.
void DRAWSTATUS(int16_t H);
// The score, 8 digits or more, straight onto the screen.
void PRINTSCORE();
// Moves the strobe 5 pixels along its line on the screen. Leaves page 1 active.
void STROBE();
// The player's sprite on the active page.
void DRAWPERSON();

}  // namespace game
