// The host's own waits (host_wait.cpp): a sleep, and a moment given up inside a short spin.
#pragma once

#include <cstdint>

namespace platform {

void host_sleep_us(uint64_t us);
void host_yield();
// Called before the page gets its turn (null: nothing): only then can it show what it was given.
void set_before_page_turn(void (*before)());
// The longest sleep between two looks at the host's events.
uint64_t host_sleep_step_us();

}  // namespace platform
