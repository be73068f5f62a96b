// Idle: every wait of the game polls the host through here.
#pragma once

#include <functional>

namespace platform {

// Idle: every wait of the game polls through here. Pumps host events, delivers key bytes, sleeps ~1 ms.
void idle();
void poll();             // the same without sleeping
// Called at every poll after the host events, before the key bytes go to the decoder (scripted input).
void set_poll_hook(std::function<void()> hook);

}  // namespace platform
