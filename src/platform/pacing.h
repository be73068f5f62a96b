// Retrace and frame pacing: the emulated 70 Hz display and the game's frame slots.
#pragma once

namespace platform {

void wait_retrace();      // returns at the start of the next retrace of the emulated 70 Hz display
void present();           // end of a game frame: show page 1, then wait for the next frame slot
void set_frame_rate(int fps);  // 0 runs unpaced

namespace detail {
void reset_pacing();
}  // namespace detail

}  // namespace platform
