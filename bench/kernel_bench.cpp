// The kernel's innermost loops against memcpy of the same number of bytes, measured in the same run:
//   FBITDRAW of a 16 x 16 tile (256 bytes, colour 0 skipped)
//   FASTWMATTE of the view window (13, 20)-(300, 147), 288 x 128 = 36864 bytes
//   PCOPY of a whole page, 64000 bytes
// Each reports "ratio": its time per call over the time of one memcpy of that many bytes, both the best of
// several rounds timed alternately in the same process, so the figure does not depend on the machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "vgakern/vgakern.h"

namespace {

using namespace vgakern;

void open_pages() {
    if (MAXPAGE < 3) OPENMODE(3);
}

// Best time per call of body over a few rounds of many calls.
template <typename Body>
double best_ns(int calls, Body body) {
    double best = 1e30;
    for (int round = 0; round < 9; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            body();
            benchmark::ClobberMemory();
        }
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / calls);
    }
    return best;
}

// The operation against one memcpy of the same bytes, both timed the same way in alternating rounds, so
// a busy neighbour weighs on both alike.
template <typename Body>
double ratio_to_memcpy(std::size_t bytes, Body body) {
    std::vector<uint8_t> from(64000, 1), to(64000, 2);
    const int calls = static_cast<int>(std::max<std::size_t>(2000, 4'000'000 / bytes));
    double op = 1e30, copy = 1e30;
    for (int pass = 0; pass < 3; ++pass) {
        copy = std::min(copy, best_ns(calls, [&] {
                            std::memcpy(to.data(), from.data(), bytes);
                            benchmark::DoNotOptimize(to.data());
                        }));
        op = std::min(op, best_ns(calls, body));
    }
    return op / copy;
}

template <typename Body>
void timed(benchmark::State& state, double ratio, std::size_t bytes, Body body) {
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] = ratio;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// A tile as the map has them: solid with a few holes of colour 0.
IMAGE sample_tile() {
    std::vector<uint8_t> pixels(256);
    for (int i = 0; i < 256; ++i) pixels[i] = (i % 7 == 0) ? 0 : static_cast<uint8_t>(i | 1);
    return IMAGE(16, 16, pixels.data());
}

void BM_memcpy_256(benchmark::State& state) {
    std::vector<uint8_t> from(256, 1), to(256, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), 256);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 256);
}
BENCHMARK(BM_memcpy_256);

void BM_FBITDRAW_tile16(benchmark::State& state) {
    open_pages();
    const uint8_t previous = CRPG;
    SETPAGEACTIVE(2);
    static const IMAGE tile = sample_tile();
    auto draw = [] { FBITDRAW(157, 84, tile); };
    static const double ratio = ratio_to_memcpy(256, draw);
    timed(state, ratio, 256, draw);
    SETPAGEACTIVE(previous);
}
BENCHMARK(BM_FBITDRAW_tile16);

void BM_memcpy_36864(benchmark::State& state) {
    std::vector<uint8_t> from(36864, 1), to(36864, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), 36864);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 36864);
}
BENCHMARK(BM_memcpy_36864);

void BM_FASTWMATTE_view(benchmark::State& state) {
    open_pages();
    auto view = [] { FASTWMATTE(13, 20, 300, 147, PAGES[2], PAGES[1]); };
    static const double ratio = ratio_to_memcpy(288 * 128, view);
    timed(state, ratio, 288 * 128, view);
}
BENCHMARK(BM_FASTWMATTE_view);

void BM_memcpy_64000(benchmark::State& state) {
    std::vector<uint8_t> from(64000, 1), to(64000, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), 64000);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_memcpy_64000);

void BM_PCOPY_page(benchmark::State& state) {
    open_pages();
    auto page = [] { PCOPY(3, 2); };
    static const double ratio = ratio_to_memcpy(64000, page);
    timed(state, ratio, 64000, page);
}
BENCHMARK(BM_PCOPY_page);

}  // namespace
