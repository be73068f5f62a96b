// The host's own waits: a sleep, and a moment given up inside a short spin. A window's in
// desktop/desktop_waits.cpp; a page's, which give the browser its turn, in web/page_waits.cpp.
#pragma once

#include <cstdint>

namespace platform {

void host_sleep_us(uint64_t us);
void host_yield();
// The longest sleep between two looks at the host's events.
uint64_t host_sleep_step_us();

}  // namespace platform
