// What the process and the calling thread have taken of the CPU, as Windows counts it (user and kernel time).
#include <windows.h>

#include "platform/sdl/sdl_home.h"

namespace platform {

namespace {

double seconds_of(const FILETIME& kernel, const FILETIME& user) {
    auto ticks = [](const FILETIME& f) { return (ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return double(ticks(kernel) + ticks(user)) / 1e7;  // in 100 ns
}

}  // namespace

double process_cpu_seconds() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return -1;
    return seconds_of(kernel, user);
}

double thread_cpu_seconds() {
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return -1;
    return seconds_of(kernel, user);
}

}  // namespace platform
