// The host's audio device for the voice driver: mono 16-bit, a short buffer so a sound starts promptly.
#include <SDL.h>

#include "platform/audio_device.h"
#include "platform/sdl/sdl_home.h"
#include "platform/volume.h"

namespace platform {

namespace {

constexpr int wanted_rate = 44100;

class SdlAudio final : public AudioDevice {
public:
    // The rate and buffer come from what SDL granted, since the open flags let it change both the
    // frequency and the sample count asked for.
    SdlAudio(SDL_AudioDeviceID id, const SDL_AudioSpec& have) : id_(id), rate_(have.freq), buffer_(have.samples) {}
    ~SdlAudio() override {
        SDL_CloseAudioDevice(id_);  // waits for the callback to finish
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // SDL_Quit runs only when no subsystem is still initialised, so whichever of audio and
        // video shuts down last ends SDL.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    int rate() const override { return rate_; }
    int buffer_frames() const override { return buffer_; }
    void lock() override { SDL_LockAudioDevice(id_); }
    void unlock() override { SDL_UnlockAudioDevice(id_); }
    void start() override { SDL_PauseAudioDevice(id_, 0); }
    // A device SDL reports as stopped, for example one unplugged, counts as lost.
    bool lost() const override { return SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }
    bool wake() override { return wake_sound(); }

private:
    SDL_AudioDeviceID id_;
    int rate_, buffer_;
};

// The callback gets no userdata, so it reaches the fill through this one global; opening another
// device replaces it.
AudioFill current_fill = nullptr;  // one device at a time

void SDLCALL callback(void*, Uint8* stream, int len) {
    // len is in bytes and samples are 16-bit mono, so len / 2 is the frame count: 1024 bytes are
    // 512 frames. The game fills first, then volume is applied, so sound_filled sees the final
    // samples.
    current_fill(reinterpret_cast<int16_t*>(stream), len / 2);
    apply_device_volume(reinterpret_cast<int16_t*>(stream), len / 2);
    sound_filled(reinterpret_cast<const int16_t*>(stream), len / 2);
}

}  // namespace

std::unique_ptr<AudioDevice> open_sdl_audio(AudioFill fill) {
    // A home device is used in its place, and then SDL's audio is never initialised.
    if (std::unique_ptr<AudioDevice> own = own_audio_device(fill)) return own;
    quiet_audio_library();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{}, have{};
    want.freq = wanted_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(sound_buffer_frames());
    want.callback = callback;
    current_fill = fill;
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    // A device granted no usable rate is treated as a failure. Everything opened so far is undone
    // in reverse order.
    if (id == 0 || have.freq <= 0) {
        if (id != 0) SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return nullptr;
    }
    return std::make_unique<SdlAudio>(id, have);
}

}  // namespace platform
