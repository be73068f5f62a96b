// A window has no page around it: the renderer always draws. The frame pacing is measured from outside
// (tools/measure-cpu.sh): when ZMARLO_FRAME_TIMES names a file, each new picture's time goes there.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/sdl_system.h"

namespace platform {

bool page_canvas_wanted() { return false; }
bool page_canvas_size(int&, int&) { return false; }
void page_canvas_put(const uint32_t*, int, int, int, int, bool) {}
bool page_pad_seen() { return true; }

// One line per picture: microseconds on the monotonic clock.
void page_frame_shown() {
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
