// The voice driver stand-in: the card driver's operations over a device. One voice at a time, read block by
// block from the caller's memory as it plays; the status word is atomic. The card keeps what the driver
// was given and did; the device plays (voice_device.h): the silent one when headless, otherwise the host's.
#include <algorithm>

#include "platform/system.h"
#include "platform/voice_device.h"
#include "platform/voice_internal.h"

namespace platform {

namespace {

constexpr int16_t no_card = 1;  // the driver's answer when it finds no card

SteadyNow now_fn = nullptr;

struct driver_state {
    VoiceDevice choice = VoiceDevice::automatic;
    voice_card card;
    std::unique_ptr<voice_device> device;  // null while closed
};

// Never destroyed: the device's thread and the samples' static destructors may still reach the driver while
// a process that a library ended with exit() takes its statics down.
driver_state& drv = *new driver_state;

// Held around every change the game makes while the device may be reading.
struct device_lock {
    voice_device* d;
    bool held;
    device_lock() : d(drv.device.get()), held(d && d->lock()) {}
    ~device_lock() {
        if (held) d->unlock();
    }
    device_lock(const device_lock&) = delete;
    device_lock& operator=(const device_lock&) = delete;
};

void close_device() {
    drv.device.reset();
    drv.card.info.playing = drv.card.info.paused = false;
    drv.card.info.open = false;
    drv.card.info.device_rate = drv.card.info.device_buffer = 0;
}

constexpr std::size_t events_kept = 1u << 16;

}  // namespace

steady::time_point voice_now() { return now_fn ? now_fn() : steady::now(); }

void voice_card::log(voice_event::kind_t kind, uint64_t at_us, uint64_t fingerprint) {
    // A long game keeps the newest half when the log is full.
    if (events.size() >= events_kept) events.erase(events.begin(), events.begin() + events_kept / 2);
    events.push_back({kind, at_us, fingerprint});
}

bool device_voice::reads(const void* memory, std::size_t n) const {
    if (!reader || !blocks || !memory) return false;
    // Compared as addresses: the two ranges need not lie in one object.
    const auto b = reinterpret_cast<uintptr_t>(memory), e = b + n;
    const auto vb = reinterpret_cast<uintptr_t>(blocks), ve = vb + std::max<std::size_t>(bytes, 1);
    return b < ve && vb < e;
}

void set_voice_device(VoiceDevice device) { drv.choice = device; }

void voice_load_driver() {
    close_device();
    const VoiceDevice choice = drv.choice;
    drv = driver_state{};
    drv.choice = choice;
}

void voice_port(uint16_t port) {
    drv.card.info.port_given = true;
    drv.card.info.port = port;
}

void voice_line(uint16_t line) {
    drv.card.info.line_given = true;
    drv.card.info.line = line;
}

int16_t voice_init() {
    if (drv.device) return 0;
    switch (drv.choice) {
        case VoiceDevice::none:
            return no_card;
        case VoiceDevice::automatic:
            if (is_headless()) {
                drv.device = open_silent_voice(drv.card);
                break;
            }
            [[fallthrough]];
        case VoiceDevice::host:
            drv.device = open_host_voice(drv.card);
            if (!drv.device) return no_card;
            break;
    }
    {
        device_lock hold;
        drv.card.info.open = true;
    }
    drv.device->start();
    return 0;
}

void voice_device_changed(bool came) {
    if (drv.device) drv.device->host_changed(came);
}

void voice_speaker(uint16_t mode) { drv.card.info.speaker = mode != 0; }

void voice_status_word(std::atomic<uint16_t>* word) {
    device_lock hold;
    drv.card.status = word;
}

void voice_output(const uint8_t* blocks, std::size_t bytes) {
    if (!drv.device) return;
    const uint64_t fingerprint = voice_fingerprint(blocks, bytes);
    auto v = std::make_shared<device_voice>(blocks, bytes, voice_now());
    device_lock hold;
    drv.device->play(std::move(v));
    voice_info& info = drv.card.info;
    info.playing = true;
    info.paused = false;
    info.position = 0;
    drv.card.write_status(0xFFFF);
    drv.card.log(voice_event::started, clock_us(), fingerprint);
}

void voice_stop() {
    if (!drv.device) return;
    const steady::time_point asked = voice_now();
    device_lock hold;
    if (drv.card.info.playing) drv.card.log(voice_event::stopped, clock_us());
    drv.device->stop(asked);
    drv.card.info.playing = drv.card.info.paused = false;
    drv.card.write_status(0);
}

void voice_uninstall() {
    voice_stop();
    close_device();
}

int16_t voice_pause() {
    if (!drv.device) return 1;
    const steady::time_point asked = voice_now();
    device_lock hold;
    if (!drv.card.info.playing || drv.card.info.paused) return 1;
    drv.card.info.paused = true;
    drv.device->pause(asked);
    drv.card.log(voice_event::paused, clock_us());
    return 0;
}

int16_t voice_resume() {
    if (!drv.device) return 1;
    const steady::time_point asked = voice_now();
    device_lock hold;
    if (!drv.card.info.playing || !drv.card.info.paused) return 1;
    drv.card.info.paused = false;
    drv.device->resume(asked);
    drv.card.log(voice_event::resumed, clock_us());
    return 0;
}

bool voice_reads(const void* memory, std::size_t bytes) {
    device_lock hold;
    return drv.device && drv.device->reads(memory, bytes);
}

voice_info voice_state() {
    device_lock hold;
    return drv.card.info;
}

std::vector<voice_event> voice_events() {
    device_lock hold;
    return drv.card.events;
}

uint64_t voice_fingerprint(const uint8_t* blocks, std::size_t bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ blocks[i]) * 1099511628211ull;
    return h ^ bytes;
}

voice_timing voice_timing_stats() {
    device_lock hold;
    return drv.card.timing;
}

void voice_clock_advanced(uint64_t now) {
    if (drv.device) drv.device->clock_advanced(now);
}

void voice_shutdown() { close_device(); }

void set_voice_clock(SteadyNow n) { now_fn = n; }

}  // namespace platform
