// Giving the host the processor while the game waits. In a browser the page only draws, plays and takes
// input while the program is suspended, so there a wait hands control back to the browser's event loop.
#include "platform/host_wait.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <chrono>
#include <thread>
#endif

namespace platform {

namespace {
void (*before_page_turn)() = nullptr;
}

void set_before_page_turn(void (*before)()) { before_page_turn = before; }

void host_sleep_us(uint64_t us) {
#ifdef __EMSCRIPTEN__
    if (before_page_turn) before_page_turn();
    emscripten_sleep(static_cast<unsigned>((us + 999) / 1000));
#else
    std::this_thread::sleep_for(std::chrono::microseconds(us));
#endif
}

// A window takes its events only when asked, so a wait looks at them every 2 ms. A page takes them while
// the game sleeps, and each sleep is a trip through the browser's event loop (at least 4 ms once timers
// nest): there a wait is one sleep.
uint64_t host_sleep_step_us() {
#ifdef __EMSCRIPTEN__
    return 100000;
#else
    return 2000;
#endif
}

void host_yield() {
#ifdef __EMSCRIPTEN__
    if (before_page_turn) before_page_turn();
    emscripten_sleep(0);
#else
    std::this_thread::yield();
#endif
}

}  // namespace platform
