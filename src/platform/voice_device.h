// Between the voice driver's card (voice.cpp) and the device it plays on: the silent one, which plays on the
// virtual clock when headless (voice_silent.cpp), or the host's audio device with its timeline
// (voice_host.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio_device.h"
#include "platform/voice.h"
#include "platform/voice_blocks.h"

namespace platform {

using steady = std::chrono::steady_clock;
steady::time_point voice_now();  // the clock that times the driver's calls (set_voice_clock)

// What the card knows and shows. With the host's device it changes only under that device's lock: the
// device's thread ends voices and counts what it plays.
struct voice_card {
    voice_info info;
    std::atomic<uint16_t>* status = nullptr;
    std::vector<voice_event> events;
    voice_timing timing;
    double latency_sum_ms = 0;  // of timing.voices, for their mean

    void log(voice_event::kind_t kind, uint64_t at_us, uint64_t fingerprint = 0);
    void write_status(uint16_t value) {
        if (status) status->store(value, std::memory_order_release);
    }
    // The voice played to its end.
    void ended(uint64_t at_us) {
        info.playing = info.paused = false;
        write_status(0);
        log(voice_event::ended, at_us);
    }
};

// A voice handed to the device: read from the caller's memory while `reader` is set, or, once the host's
// device has let go of that memory, from the few samples it still plays, copied out. Made before the
// device's lock is taken, so that the device's thread waits only for the hand-over.
struct device_voice {
    device_voice(const uint8_t* b, std::size_t n, steady::time_point when)
        : blocks(b), bytes(b ? n : 0), asked(when) {
        reader.emplace(std::span<const uint8_t>(blocks, bytes), 0);
    }
    const uint8_t* blocks = nullptr;
    std::size_t bytes = 0;
    std::optional<voice_reader> reader;
    std::vector<int16_t> chunk;  // the stretch being played
    int rate = 0;                // the chunk's
    std::size_t at = 0;          // the next sample of the chunk (the host's device)
    bool started = false;        // its first sample went out (the host's device)
    steady::time_point asked;
    // This voice still reads from the caller's memory, and the range overlaps it.
    bool reads(const void* memory, std::size_t n) const;
};

// The device under the card. The card takes the lock around every order and query; the orders come only
// while the device is open, with the card's bookkeeping (info, status word, events) done by the card.
class voice_device {
public:
    virtual ~voice_device() = default;
    // False when there is nothing to hold (the silent device plays on the game's thread).
    virtual bool lock() { return false; }
    virtual void unlock() {}
    virtual void start() {}  // after the card has marked itself open: the device begins to play
    virtual void play(std::shared_ptr<device_voice> voice) = 0;  // the voice in place of any other
    virtual void stop(steady::time_point asked) = 0;  // nothing of the voice's memory is read after this
    virtual void pause(steady::time_point) {}
    virtual void resume(steady::time_point) {}
    virtual bool reads(const void* memory, std::size_t bytes) const = 0;
    virtual void clock_advanced(uint64_t) {}  // the virtual clock moved to this many microseconds
    virtual void host_changed(bool) {}        // the host's devices changed (`came`: one was added)
};

// The silent device, playing on the virtual clock from now on.
std::unique_ptr<voice_device> open_silent_voice(voice_card& card);
// The host's audio device (or a test's stand-in); null when none opens.
std::unique_ptr<voice_device> open_host_voice(voice_card& card);

}  // namespace platform
