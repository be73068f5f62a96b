// What the process and the calling thread have taken of the CPU, from the POSIX clocks.
#include <ctime>

#include "platform/sdl/sdl_home.h"

namespace platform {

namespace {

double seconds_of(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return -1;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

double process_cpu_seconds() { return seconds_of(CLOCK_PROCESS_CPUTIME_ID); }
double thread_cpu_seconds() { return seconds_of(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace platform
