// One whole game frame on the headless backend, at both detail levels, against the cost of merely moving
// the bytes a frame must move: the 40960-byte wave, the tiles of the view (19 x 9 of 16 x 16), the
// 36864-byte view copy and the radar. All times are CPU time of the benchmark's thread. Each frame
// benchmark reports
//   x_memcpy       its best block of 64 frames as a multiple of the best baseline round, same run
//   x_memcpy_mean  its mean frame time as a multiple of that baseline
//   fps            frames a second from the mean, unpaced
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "game/frame.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/renderers.h"
#include "game/screen.h"
#include "game/setup.h"
#include "game/state.h"
#include "oopobjs/oopobjs.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t WAVE_BYTES = 128 * 320;
constexpr std::size_t TILE_BYTES = 19 * 9 * 16 * 16;
constexpr std::size_t VIEW_BYTES = 288 * 128;
constexpr std::size_t RADAR_BYTES = 50 * 24;

struct baseline_buffers {
    std::vector<uint8_t> from = std::vector<uint8_t>(64000, 1);
    std::vector<uint8_t> to = std::vector<uint8_t>(64000, 2);
};

void move_frame_bytes(baseline_buffers& b) {
    std::memcpy(b.to.data(), b.from.data(), WAVE_BYTES);
    std::memcpy(b.to.data(), b.from.data(), TILE_BYTES);
    std::memcpy(b.to.data(), b.from.data(), VIEW_BYTES);
    std::memcpy(b.to.data(), b.from.data(), RADAR_BYTES);
    benchmark::DoNotOptimize(b.to.data());
    benchmark::ClobberMemory();
}

// CPU time of this thread: the machine is shared, and waiting for a core is not the frame's cost. Built
// for WebAssembly there is no such clock; the program's one thread runs on the monotonic one.
double thread_ns() {
    timespec ts{};
#ifdef __EMSCRIPTEN__
    clock_gettime(CLOCK_MONOTONIC, &ts);
#else
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
#endif
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Nanoseconds for one frame's worth of copies: the best of a few rounds.
double baseline_ns() {
    static const double ns = [] {
        baseline_buffers b;
        double best = 1e30;
        for (int round = 0; round < 7; ++round) {
            constexpr int n = 4000;
            const double t0 = thread_ns();
            for (int i = 0; i < n; ++i) move_frame_bytes(b);
            best = std::min(best, (thread_ns() - t0) / n);
        }
        return best;
    }();
    return ns;
}

// The game as it stands after start-up: the level loaded, the dashboard shown, the start population out.
void start_game() {
    static bool started = false;
    if (started) return;
    started = true;
    platform::init(platform::Backend::headless);
    platform::set_console_echo(false);
    platform::set_frame_rate(0);
    platform::set_data_dir(ZM_DATA_DIR);
    game::skip_intro = true;
    game::seed_override = 1;
    game::init_modules();
    game::SETUP();
    game::SETPARMS();
    game::PRINTSCORE();
}

// The steps of one pass of the frame loop.
void one_frame() {
    game::SETIPKEYS();
    game::CHECKOTHERKEYS();
    game::update_player();
    game::CALCITEMS();
    game::MYMORPH->DRAWMAP(game::PLAYER.VX, game::PLAYER.VY, game::GPIC);
    game::UPDATE();
    oopobjs::CLEANKILL_LIST(game::KILL, game::NKBEG, game::NKEND);
}

void BM_memcpy_baseline(benchmark::State& state) {
    baseline_buffers b;
    for (auto _ : state) move_frame_bytes(b);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(WAVE_BYTES + TILE_BYTES + VIEW_BYTES + RADAR_BYTES));
}
BENCHMARK(BM_memcpy_baseline);

void frame_at_detail(benchmark::State& state, bool detail) {
    start_game();
    const double base = baseline_ns();
    game::SPEED = detail;
    // Timed in blocks of frames as well, so the best block can be set against the best baseline round.
    constexpr int block = 64;
    double best = 1e30;
    int in_block = 0;
    const double t0 = thread_ns();
    double block_start = t0;
    for (auto _ : state) {
        one_frame();
        if (++in_block == block) {
            const double now = thread_ns();
            best = std::min(best, (now - block_start) / block);
            block_start = now;
            in_block = 0;
        }
    }
    const double mean = (thread_ns() - t0) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    if (best > mean) best = mean;
    state.counters["x_memcpy"] = best / base;
    state.counters["x_memcpy_mean"] = mean / base;
    state.counters["fps"] = 1e9 / mean;
    state.counters["objects"] = game::object_count();
    game::SPEED = true;
}

void BM_frame_full_detail(benchmark::State& state) { frame_at_detail(state, true); }
void BM_frame_reduced_detail(benchmark::State& state) { frame_at_detail(state, false); }
BENCHMARK(BM_frame_full_detail);
BENCHMARK(BM_frame_reduced_detail);

}  // namespace
