// The clocks: the BIOS tick count, the fine clock, and the virtual clock of headless runs.
#pragma once

#include <cstdint>

namespace platform {

uint32_t bios_ticks();   // about 18.2 per second since midnight
uint32_t fine_clock();   // units of 1/4661 s since start
uint64_t milliseconds(); // monotonic, since start
// Sleeps, pumping host events, until the fine clock reads at least when; then polls.
void sleep_until_fine_clock(uint32_t when);

namespace detail {
uint64_t now_us();                  // the platform's clock (virtual when headless)
void sleep_until_us(uint64_t when);  // headless: moves the virtual clock
void reset_clock();
}  // namespace detail

}  // namespace platform
