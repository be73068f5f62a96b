// Giving the host the processor while the game waits. In a browser the page only draws, plays and takes
// input while the program is suspended, so there a wait hands control back to the browser's event loop.
#include "platform/backends.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <chrono>
#include <thread>
#endif

namespace platform {

void host_sleep_us(uint64_t us) {
#ifdef __EMSCRIPTEN__
    emscripten_sleep(static_cast<unsigned>((us + 999) / 1000));
#else
    std::this_thread::sleep_for(std::chrono::microseconds(us));
#endif
}

void host_yield() {
#ifdef __EMSCRIPTEN__
    emscripten_sleep(0);
#else
    std::this_thread::yield();
#endif
}

}  // namespace platform
