// From PLAY to the first of the voice's samples handed to the audio device, on the host's device at its
// default buffer (SDL's disk driver when no driver is named, writing to /dev/null: it paces like a card).
// The baseline is the device's own buffer period, reported beside it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "dsound/dsound.h"
#include "platform/platform.h"

namespace {

// The host's audio device on SDL's disk driver (writing to /dev/null): it paces like a real card.
bool open_host_card(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    platform::set_voice_device(platform::VoiceDevice::host);
    if (dsound::SCARDSETUP(0, 0)) return true;
    state.SkipWithError("no audio device opens");
    platform::set_voice_device(platform::VoiceDevice::automatic);
    return false;
}

void close_host_card() {
    dsound::SCARDCLEANUP();
    platform::set_voice_device(platform::VoiceDevice::automatic);
}

void BM_PlayToFirstSample(benchmark::State& state) {
    if (!open_host_card(state)) return;
    dsound::TSOUND shot(std::string(ZM_DATA_DIR) + "/ghit.voc");
    if (!shot.INITOK) {
        state.SkipWithError("ghit.voc is missing");
        close_host_card();
        return;
    }
    // Plays land at every phase of the device's buffer: the waits between them are not in step with it.
    uint64_t voices = platform::voice_timing_stats().voices;
    int spread = 0;
    for (auto _ : state) {
        shot.PLAY();
        while (platform::voice_timing_stats().voices == voices) std::this_thread::sleep_for(std::chrono::microseconds(100));
        voices = platform::voice_timing_stats().voices;
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + 1370 * (spread++ % 11)));
        state.ResumeTiming();
    }
    const platform::voice_timing t = platform::voice_timing_stats();
    const platform::voice_info info = platform::voice_state();
    const double buffer_ms = 1000.0 * info.device_buffer / info.device_rate;
    state.counters["latency_mean_ms"] = t.latency_mean_ms;
    state.counters["latency_max_ms"] = t.latency_max_ms;
    state.counters["buffer_ms"] = buffer_ms;
    state.counters["max_over_buffer"] = t.latency_max_ms / buffer_ms;
    state.counters["late_callbacks"] = static_cast<double>(t.late_callbacks);
    close_host_card();
}
BENCHMARK(BM_PlayToFirstSample)->Iterations(300)->Unit(benchmark::kMillisecond);

// A minute of fire held at 35 frames a second: a new shot cuts off the last one every frame, and the
// device must never be kept waiting. Late calls are those that came more than half a buffer late.
void BM_FiringHeldForAMinute(benchmark::State& state) {
    if (!open_host_card(state)) return;
    dsound::TSOUND shot(std::string(ZM_DATA_DIR) + "/ghit.voc");
    if (!shot.INITOK) {
        state.SkipWithError("ghit.voc is missing");
        close_host_card();
        return;
    }
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        shot.PLAY();
        next += std::chrono::microseconds(1000000 / 35);
        std::this_thread::sleep_until(next);
    }
    const platform::voice_timing t = platform::voice_timing_stats();
    const platform::voice_info info = platform::voice_state();
    state.counters["buffer_ms"] = 1000.0 * info.device_buffer / info.device_rate;
    state.counters["device_calls"] = static_cast<double>(t.callbacks);
    state.counters["longest_gap_ms"] = t.callback_gap_max_ms;
    state.counters["longest_fill_ms"] = t.callback_work_max_ms;
    state.counters["late_callbacks"] = static_cast<double>(t.late_callbacks);
    state.counters["lock_held_max_ms"] = t.lock_held_max_ms;
    close_host_card();
}
BENCHMARK(BM_FiringHeldForAMinute)->Iterations(35 * 60)->Unit(benchmark::kMillisecond);

}  // namespace
