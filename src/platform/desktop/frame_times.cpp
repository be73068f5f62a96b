// The window's frame pacing, measured from outside (tools/measure-cpu.sh): when ZMARLO_FRAME_TIMES names a
// file, each new picture's time goes there.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/sdl_home.h"

namespace platform {

// One line per picture: microseconds on the monotonic clock.
void note_frame_shown() {
    static std::FILE* times = [] {
        const char* path = std::getenv("ZMARLO_FRAME_TIMES");
        std::FILE* f = path && *path ? std::fopen(path, "w") : nullptr;
        if (f) std::setvbuf(f, nullptr, _IOLBF, 0);
        return f;
    }();
    if (!times) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(times, "%lld\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

}  // namespace platform
