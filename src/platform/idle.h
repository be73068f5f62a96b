// Idle: every wait of the game polls the host through here.
#pragma once

#include <functional>

namespace platform {

// Idle: every wait of the game polls through here. Pumps host events, delivers key bytes, sleeps ~1 ms.
void idle();
void poll();             // the same without sleeping
// Called at every poll after the host events, before the key bytes go to the decoder (scripted input).
void set_poll_hook(std::function<void()> hook);
// One step of a wait for a key or a button. A headless run has no player: when nothing is queued and its
// script (see set_input_pending) has nothing more to give, the wait could never end, so the run ends here with
// one line and exit code 2. In a window it is idle().
void wait_for_input();
// Whether scripted input may still come to a wait. Without it a headless run with a poll hook is taken to
// have more to come (tests feed keys from theirs), one without a poll hook to have none.
void set_input_pending(std::function<bool()> pending);

}  // namespace platform
