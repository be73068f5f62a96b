// A page's waits. The page only draws, plays and takes input while the program is suspended, so a wait hands
// control back to the browser's event loop (asyncify), after putting in the canvas what it was given.
#include <emscripten.h>

#include "platform/host_wait.h"
#include "platform/web/page.h"
#include "platform/web/page_bridge.h"

namespace platform {

namespace {
void (*before_page_turn)() = nullptr;

// While the page holds the game (hidden, or asking the player) no frame goes by: the game goes on from the
// frame it was at, and its pace takes up from there without rushing to catch up.
void wait_while_held() {
    while (page::held()) page::wait_until_free();
}

}  // namespace

void set_before_page_turn(void (*before)()) { before_page_turn = before; }

void host_sleep_us(uint64_t us) {
    if (before_page_turn) before_page_turn();
    emscripten_sleep(static_cast<unsigned>((us + 999) / 1000));
    wait_while_held();
}

// A page takes its events while the game sleeps, and each sleep is a trip through the browser's event loop
// (at least 4 ms once timers nest): a wait is one sleep.
uint64_t host_sleep_step_us() { return 100000; }

void host_yield() {
    if (before_page_turn) before_page_turn();
    emscripten_sleep(0);
    wait_while_held();
}

}  // namespace platform
