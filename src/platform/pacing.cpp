// Retrace and frame pacing: the emulated 70 Hz display and the game's frame slots.
#include <algorithm>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr uint64_t retrace_period_us = 1000000 / 70;
int fps = 35;
uint64_t next_slot_us = 0;

}  // namespace

void detail::reset_pacing() { next_slot_us = 0; }

void wait_retrace() {
    uint64_t now = detail::now_us();
    uint64_t next = (now / retrace_period_us + 1) * retrace_period_us;
    detail::sleep_until_us(next);
    detail::show();
    poll();
}

void present() {
    detail::show();
    if (fps > 0) {
        uint64_t period = 1000000 / static_cast<uint64_t>(fps);
        uint64_t now = detail::now_us();
        if (next_slot_us + period < now) next_slot_us = now;  // fell behind: do not rush to catch up
        next_slot_us += period;
        detail::sleep_until_us(next_slot_us);
    }
    poll();
}

void set_frame_rate(int frames_per_second) { fps = std::max(0, frames_per_second); }

}  // namespace platform
