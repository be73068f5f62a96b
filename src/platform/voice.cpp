// The voice driver stand-in: the card driver's operations over an audio device. One voice at a time, read
// block by block from the caller's memory as it plays, resampled to the device's rate. The device's thread
// and the game meet under the device lock; the status word is atomic.
#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/backends.h"
#include "platform/platform.h"
#include "platform/voice_blocks.h"

namespace platform {

namespace {

constexpr int silent_rate = 22050;  // the headless device
constexpr int silent_buffer = 1024;
constexpr int16_t no_card = 1;      // the driver's answer when it finds no card

using steady = std::chrono::steady_clock;

struct driver_state {
    VoiceDevice choice = VoiceDevice::automatic;
    std::unique_ptr<AudioDevice> device;  // null with the silent device or none
    bool silent_open = false;
    uint64_t silent_frames = 0;  // samples the silent device has played since it opened

    voice_info info;
    std::atomic<uint16_t>* status = nullptr;

    // The voice.
    const uint8_t* blocks = nullptr;
    std::size_t bytes = 0;
    std::optional<voice_reader> reader;
    std::vector<int16_t> chunk;
    int chunk_rate = 0;
    uint64_t pos = 0;   // in the chunk, 32.32 fixed point
    uint64_t step = 0;  // chunk samples per device sample, 32.32

    std::vector<voice_event> events;
    steady::time_point output_at;
    bool first_pending = false;
    voice_timing timing;
    double latency_sum_ms = 0;
    steady::time_point last_callback;
    bool had_callback = false;
};

// Never destroyed: the device's thread and the samples' static destructors may still reach the driver while
// a process that a library ended with exit() takes its statics down.
driver_state& drv = *new driver_state;
std::vector<int16_t>& scratch = *new std::vector<int16_t>(silent_buffer);

bool is_open() { return drv.device || drv.silent_open; }
int device_rate() { return drv.device ? drv.device->rate() : silent_rate; }

// Held around every change the game makes while a real device may be reading.
struct device_lock {
    AudioDevice* d;
    device_lock() : d(drv.device.get()) {
        if (d) d->lock();
    }
    ~device_lock() {
        if (d) d->unlock();
    }
    device_lock(const device_lock&) = delete;
    device_lock& operator=(const device_lock&) = delete;
};

double ms_since(steady::time_point t) { return std::chrono::duration<double, std::milli>(steady::now() - t).count(); }

constexpr std::size_t events_kept = 1u << 16;

void log_event(voice_event::kind_t kind, uint64_t at_us, uint64_t fingerprint = 0) {
    // A long game keeps the newest half when the log is full.
    if (drv.events.size() >= events_kept)
        drv.events.erase(drv.events.begin(), drv.events.begin() + events_kept / 2);
    drv.events.push_back({kind, at_us, fingerprint});
}

void write_status(uint16_t value) {
    if (drv.status) drv.status->store(value, std::memory_order_release);
}

// Ends the voice where it stands: nothing of its memory is read after this.
void drop_voice() {
    drv.info.playing = false;
    drv.info.paused = false;
    drv.blocks = nullptr;
    drv.bytes = 0;
    drv.reader.reset();
    drv.chunk.clear();
    drv.first_pending = false;
}

// Called with the device lock held (the device's thread) or on the game's thread (the silent device).
// `first` is the device's count of samples at out[0], for the silent device's event times.
void fill_from(int16_t* out, int frames, uint64_t first) {
    int k = 0;
    while (k < frames && drv.info.playing && !drv.info.paused) {
        if ((drv.pos >> 32) >= drv.chunk.size()) {
            const uint64_t left = drv.chunk.size();
            std::vector<int16_t> next;
            int rate = 0;
            if (!drv.reader->next(next, rate)) {
                drop_voice();
                write_status(0);
                log_event(voice_event::ended, drv.device ? clock_us() : (first + k) * 1000000 / silent_rate);
                break;
            }
            // Carry the phase over when the rate stays; start afresh on a new rate.
            drv.pos = rate == drv.chunk_rate ? drv.pos - (left << 32) : 0;
            drv.chunk = std::move(next);
            drv.chunk_rate = rate;
            drv.step = (static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(device_rate());
            continue;
        }
        if (drv.first_pending) {
            drv.first_pending = false;
            if (drv.device) {
                const double ms = ms_since(drv.output_at);
                ++drv.timing.voices;
                drv.latency_sum_ms += ms;
                drv.timing.latency_max_ms = std::max(drv.timing.latency_max_ms, ms);
                drv.timing.latency_mean_ms = drv.latency_sum_ms / static_cast<double>(drv.timing.voices);
            }
        }
        const std::size_t i = drv.pos >> 32;
        const int64_t a = drv.chunk[i];
        const int64_t b = i + 1 < drv.chunk.size() ? drv.chunk[i + 1] : a;
        const auto frac = static_cast<int64_t>(drv.pos & 0xFFFFFFFFu);
        out[k++] = static_cast<int16_t>(a + (((b - a) * frac) >> 32));
        drv.pos += drv.step;
        ++drv.info.position;
    }
    std::fill(out + k, out + frames, int16_t{0});
}

void device_fill(int16_t* out, int frames) {
    const steady::time_point start = steady::now();
    if (drv.had_callback) {
        const double gap = std::chrono::duration<double, std::milli>(start - drv.last_callback).count();
        drv.timing.callback_gap_max_ms = std::max(drv.timing.callback_gap_max_ms, gap);
        const double buffer_ms = 1000.0 * frames / device_rate();
        if (gap > 1.5 * buffer_ms) ++drv.timing.late_callbacks;
    }
    drv.had_callback = true;
    drv.last_callback = start;
    ++drv.timing.callbacks;
    fill_from(out, frames, 0);
    drv.timing.callback_work_max_ms = std::max(drv.timing.callback_work_max_ms, ms_since(start));
}

void close_device() {
    // The device's thread is gone once the device is destroyed; nothing reads the voice after that.
    drv.device.reset();
    drv.silent_open = false;
    drop_voice();
    drv.info.open = false;
    drv.info.device_rate = drv.info.device_buffer = 0;
}

}  // namespace

void set_voice_device(VoiceDevice device) { drv.choice = device; }

void voice_load_driver() {
    close_device();
    const VoiceDevice choice = drv.choice;
    drv = driver_state{};
    drv.choice = choice;
}

void voice_port(uint16_t port) {
    drv.info.port_given = true;
    drv.info.port = port;
}

void voice_line(uint16_t line) {
    drv.info.line_given = true;
    drv.info.line = line;
}

int16_t voice_init() {
    if (is_open()) return 0;
    switch (drv.choice) {
        case VoiceDevice::none:
            return no_card;
        case VoiceDevice::automatic:
            if (is_headless()) {
                drv.silent_open = true;
                drv.silent_frames = clock_us() * silent_rate / 1000000;
                break;
            }
            [[fallthrough]];
        case VoiceDevice::host:
            drv.device = open_sdl_audio(device_fill);
            if (!drv.device) return no_card;
            break;
    }
    drv.info.open = true;
    drv.info.device_rate = device_rate();
    drv.info.device_buffer = drv.device ? drv.device->buffer_frames() : silent_buffer;
    return 0;
}

void voice_speaker(uint16_t mode) { drv.info.speaker = mode != 0; }

void voice_status_word(std::atomic<uint16_t>* word) {
    device_lock hold;
    drv.status = word;
}

void voice_output(const uint8_t* blocks, std::size_t bytes) {
    if (!is_open()) return;
    const uint64_t fingerprint = voice_fingerprint(blocks, bytes);
    device_lock hold;
    drop_voice();
    drv.blocks = blocks;
    drv.bytes = blocks ? bytes : 0;
    drv.reader.emplace(std::span<const uint8_t>(drv.blocks, drv.bytes), 0);
    drv.chunk_rate = 0;
    drv.pos = drv.step = 0;
    drv.info.playing = true;
    drv.info.position = 0;
    drv.first_pending = true;
    drv.output_at = steady::now();
    write_status(0xFFFF);
    log_event(voice_event::started, clock_us(), fingerprint);
}

void voice_stop() {
    if (!is_open()) return;
    device_lock hold;
    if (drv.info.playing) log_event(voice_event::stopped, clock_us());
    drop_voice();
    write_status(0);
}

void voice_uninstall() {
    voice_stop();
    close_device();
}

int16_t voice_pause() {
    if (!is_open()) return 1;
    device_lock hold;
    if (!drv.info.playing || drv.info.paused) return 1;
    drv.info.paused = true;
    log_event(voice_event::paused, clock_us());
    return 0;
}

int16_t voice_resume() {
    if (!is_open()) return 1;
    device_lock hold;
    if (!drv.info.playing || !drv.info.paused) return 1;
    drv.info.paused = false;
    log_event(voice_event::resumed, clock_us());
    return 0;
}

bool voice_reads(const void* memory, std::size_t bytes) {
    device_lock hold;
    if (!drv.info.playing || !drv.blocks || !memory) return false;
    const auto* begin = static_cast<const uint8_t*>(memory);
    // Compared as addresses: the two ranges need not lie in one object.
    const auto b = reinterpret_cast<uintptr_t>(begin), e = b + bytes;
    const auto vb = reinterpret_cast<uintptr_t>(drv.blocks), ve = vb + std::max<std::size_t>(drv.bytes, 1);
    return b < ve && vb < e;
}

voice_info voice_state() {
    device_lock hold;
    return drv.info;
}

std::vector<voice_event> voice_events() {
    device_lock hold;
    return drv.events;
}

uint64_t voice_fingerprint(const uint8_t* blocks, std::size_t bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ blocks[i]) * 1099511628211ull;
    return h ^ bytes;
}

voice_timing voice_timing_stats() {
    device_lock hold;
    return drv.timing;
}

void voice_clock_advanced(uint64_t now) {
    if (!drv.silent_open) return;
    const uint64_t due = now * silent_rate / 1000000;
    if (due < drv.silent_frames) drv.silent_frames = due;  // the clock was started again
    while (drv.silent_frames < due) {
        const int n = static_cast<int>(std::min<uint64_t>(due - drv.silent_frames, silent_buffer));
        if (!drv.info.playing || drv.info.paused) {
            drv.silent_frames = due;  // nothing to play: the device only keeps time
            break;
        }
        fill_from(scratch.data(), n, drv.silent_frames);
        drv.silent_frames += static_cast<uint64_t>(n);
    }
}

void voice_shutdown() { close_device(); }

}  // namespace platform
