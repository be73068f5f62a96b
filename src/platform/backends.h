// The two backends behind platform::System. Only system.cpp chooses between them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace platform {

std::unique_ptr<System> make_headless_system();
// Null, with one line on standard error, when there is no display to open.
std::unique_ptr<System> make_sdl_system(const WindowSettings& window);

// An audio device that asks for mono signed 16-bit samples from its own thread.
using AudioFill = void (*)(int16_t* out, int frames);
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual int rate() const = 0;
    virtual int buffer_frames() const = 0;
    // Held while the game changes what the device reads; the fill never runs while it is held.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual void start() {}                   // opened quiet: the fill runs from here on
    // A device may rest while it has played nothing but silence for a while (its fill is not called then);
    // the driver wakes it at each order. True when it was resting.
    virtual bool wake() { return false; }
    virtual bool lost() const { return false; }  // gone from the host (unplugged): it calls no more
};
// The host's audio device, opened quiet until started; null when none opens.
std::unique_ptr<AudioDevice> open_sdl_audio(AudioFill fill);

// For tests of the real device's path: what opens in place of the host's device (null: the host's), and
// the clock that times its calls and the driver's operations (null: the steady clock).
using AudioOpener = std::unique_ptr<AudioDevice> (*)(AudioFill fill);
void set_audio_opener(AudioOpener opener);
using SteadyNow = std::chrono::steady_clock::time_point (*)();
void set_voice_clock(SteadyNow now);

// The host's own waits (host_wait.cpp): a sleep, and a moment given up inside a short spin.
void host_sleep_us(uint64_t us);
void host_yield();
// Called before the page gets its turn (null: nothing): only then can it show what it was given.
void set_before_page_turn(void (*before)());
// The longest sleep between two looks at the host's events.
uint64_t host_sleep_step_us();

// Between the common layer and the voice driver.
uint64_t clock_us();                      // the platform's clock (virtual when headless)
void voice_clock_advanced(uint64_t now);  // the virtual clock moved: the silent device plays up to now
void voice_shutdown();                    // the device closes before the backend goes
// The host's audio devices changed (`came`: one was added): a lost device gives way to the default one.
void voice_device_changed(bool came);

}  // namespace platform
