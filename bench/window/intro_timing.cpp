// Measures the title sequence in a real window: the length of the title's 200-step fade, the period of the
// animation's frames at SP 8, and the processor time the process takes meanwhile (the waits should sleep).
//   zmarlo_intro_timing [DATA_DIR]        (needs a display; run it in build/data or name the folder)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "flics/flics.h"
#include "imaging/imaging.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Phase {
    double wall = 0, cpu = 0;
};

template <typename F>
Phase measure(F&& f) {
    const auto t0 = Clock::now();
    const double c0 = cpu_seconds();
    f();
    return {seconds_since(t0), cpu_seconds() - c0};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) platform::set_data_dir(argv[1]);
    if (!platform::init(platform::Backend::sdl)) return 1;
    platform::set_console_echo(false);
    vgakern::init_vgakern();
    flics::init_flics();
    vgakern::OPENMODE(3);

    vgakern::FSETCOLORS(vgakern::ZDC);
    if (imaging::LOADPCX("zmrlo.pcx") != 0) {
        std::fprintf(stderr, "zmarlo_intro_timing: no zmrlo.pcx here\n");
        return 1;
    }
    const Phase fade = measure([] { vgakern::FADEIN(200, vgakern::ZDC, imaging::RGB256); });

    std::vector<double> stamps;
    const auto t0 = Clock::now();
    flics::EVERY_FRAME = [&](int32_t, int32_t, int32_t, bool& quit) {
        stamps.push_back(seconds_since(t0));
        quit = false;
    };
    flics::LEAVELAST = true;
    const Phase animation = measure([] { flics::FLI_PLAY("zmrlo.fls", 8, 1, false); });

    const Phase fade_out = measure([] { vgakern::FADEOUT(50, vgakern::ZDC, imaging::RGB256); });
    vgakern::CLOSEMODE();

    std::printf("title fade, 200 steps: %.4f s = %.1f retraces at 70 Hz (goal 201, 2.871 s); cpu %.1f%%\n",
                fade.wall, fade.wall * 70, 100 * fade.cpu / fade.wall);
    if (stamps.size() > 2) {
        // The first call follows the first record, played without a wait.
        const double period = (stamps.back() - stamps[1]) / static_cast<double>(stamps.size() - 2);
        double low = 1e9, high = 0;
        for (std::size_t i = 2; i < stamps.size(); ++i) {
            low = std::min(low, stamps[i] - stamps[i - 1]);
            high = std::max(high, stamps[i] - stamps[i - 1]);
        }
        std::printf("animation, SP 8: %zu records, mean period %.2f ms (min %.2f, max %.2f; goal 111.6); "
                    "cpu %.1f%%\n",
                    stamps.size(), 1000 * period, 1000 * low, 1000 * high, 100 * animation.cpu / animation.wall);
    }
    std::printf("fade out, 50 steps: %.4f s = %.1f retraces; cpu %.1f%%\n", fade_out.wall, fade_out.wall * 70,
                100 * fade_out.cpu / fade_out.wall);
    platform::shutdown();
    return 0;
}
