// The audio device under the voice driver: the host's (sdl_audio.cpp), or a test's stand-in.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace platform {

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

}  // namespace platform
