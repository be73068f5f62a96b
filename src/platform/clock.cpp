// The clocks: the BIOS tick count and the fine clock. Windowed runs read the real clock; headless ones a
// virtual clock that only moves when the game waits, so scripted runs are the same on every machine and
// never sleep.
#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/host_wait.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "platform/voice_internal.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point start_time = Clock::now();
uint64_t virtual_us = 0;

bool virtual_time() {
    const System* backend = detail::backend();
    return !backend || backend->headless();
}

}  // namespace

void detail::reset_clock() {
    virtual_us = 0;
    start_time = Clock::now();
}

uint64_t detail::now_us() {
    if (virtual_time()) return virtual_us;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_time).count());
}

void detail::sleep_until_us(uint64_t when) {
    if (virtual_time()) {
        virtual_us = std::max(virtual_us, when);
        voice_clock_advanced(virtual_us);
        return;
    }
    // Sleep in steps so the window stays responsive during long waits.
    for (;;) {
        uint64_t now = now_us();
        if (now >= when) return;
        uint64_t step = std::min<uint64_t>(when - now, host_sleep_step_us());
        host_sleep_us(step);
        detail::backend()->pump_events();
    }
}

uint64_t clock_us() { return detail::now_us(); }

uint32_t bios_ticks() {
    if (is_headless()) return static_cast<uint32_t>(virtual_us * 182 / 10000000);
    // Ticks since local midnight, to the millisecond (a count by whole seconds would jump 18 at a time).
    const auto wall = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(wall);
    const std::tm local = local_time(t);
    const auto ms_in_second =
        std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count() % 1000;
    const uint64_t ms = static_cast<uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
                        static_cast<uint64_t>(ms_in_second);
    return static_cast<uint32_t>(ms * 1193180ull / 65536000ull);
}

uint32_t fine_clock() { return static_cast<uint32_t>(detail::now_us() * 4661 / 1000000); }

void sleep_until_fine_clock(uint32_t when) {
    // `when` is taken as the nearer side of the clock's 32-bit turn: a reading already gone by returns at once.
    const uint64_t now = detail::now_us();
    const uint64_t units = now * 4661 / 1000000;
    const int32_t ahead = static_cast<int32_t>(when - static_cast<uint32_t>(units));
    if (ahead > 0) {
        const uint64_t when_us = ((units + static_cast<uint64_t>(ahead)) * 1000000 + 4660) / 4661;
        if (is_headless()) {
            detail::sleep_until_us(when_us);
        } else {
            // A sleep wakes late by a fraction of a millisecond: sleep to just short of the reading, then
            // yield until it comes, so a period measured on this clock keeps its length.
            constexpr uint64_t spin_us = 1000;
            if (when_us > spin_us) detail::sleep_until_us(when_us - spin_us);
            while (detail::now_us() < when_us) host_yield();
        }
    }
    poll();
}

uint64_t milliseconds() { return detail::now_us() / 1000; }

}  // namespace platform
