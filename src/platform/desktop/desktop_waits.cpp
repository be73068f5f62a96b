// A window's waits (Linux, Windows): the game's thread sleeps, and takes the window's events when it asks.
#include <chrono>
#include <thread>

#include "platform/host_wait.h"

namespace platform {

void host_sleep_us(uint64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

// A window takes its events only when asked, so a wait looks at them every 2 ms.
uint64_t host_sleep_step_us() { return 2000; }

void host_yield() { std::this_thread::yield(); }

}  // namespace platform
