// The host's audio device for the voice driver: mono 16-bit, a short buffer so a sound starts promptly.
#include <SDL.h>
#if defined(SDL_AUDIO_DRIVER_ALSA)
#include <dlfcn.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/audio_device.h"
#include "platform/volume.h"

namespace platform {

namespace {

constexpr int wanted_rate = 44100;
#ifdef __EMSCRIPTEN__
// A page fills each buffer on its one thread, between the game's frames: a buffer of 6 ms would be asked
// for 172 times a second and run dry whenever a frame or the browser holds that thread longer. 23 ms: a
// quarter of the calls, and sound that holds on a busy phone.
constexpr int wanted_buffer = 1024;
#else
constexpr int wanted_buffer = 256;  // about 6 ms at 44.1 kHz: a sound waits this long and a little more
#endif

#ifdef __EMSCRIPTEN__
// A page's sound keeps the browser's audio threads running even while it is silent, a few per cent of a
// core on a phone. After a second of silence the page's sound rests (its fill is not called); the voice
// driver wakes it at its next order. Only a rest the game began is ended here: a sound the browser holds
// back until the player's first touch or key stays held.
constexpr int rest_after_frames = wanted_rate;
int silent_frames = 0;

EM_JS(void, rest_sound, (), {
    const sound = Module.SDL2 && Module.SDL2.audioContext;
    if (!sound || sound.state !== 'running') return;
    Module.zmSoundResting = true;
    sound.suspend().catch(() => {});
});

EM_JS(int, wake_sound, (), {
    if (!Module.zmSoundResting) return 0;
    Module.zmSoundResting = false;
    const sound = Module.SDL2 && Module.SDL2.audioContext;
    // The game may close the sound before it is back (a stop at the end of the game wakes it too).
    if (sound && sound.state === 'suspended') sound.resume().catch(() => {});
    return 1;
});

void rest_when_silent(const int16_t* out, int n) {
    if (std::any_of(out, out + n, [](int16_t s) { return s != 0; })) silent_frames = 0;
    else if ((silent_frames += n) >= rest_after_frames) rest_sound();
}
#endif

class SdlAudio final : public AudioDevice {
public:
    SdlAudio(SDL_AudioDeviceID id, const SDL_AudioSpec& have) : id_(id), rate_(have.freq), buffer_(have.samples) {}
    ~SdlAudio() override {
        SDL_CloseAudioDevice(id_);  // waits for the callback to finish
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    int rate() const override { return rate_; }
    int buffer_frames() const override { return buffer_; }
    void lock() override { SDL_LockAudioDevice(id_); }
    void unlock() override { SDL_UnlockAudioDevice(id_); }
    void start() override { SDL_PauseAudioDevice(id_, 0); }
    bool lost() const override { return SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }
#ifdef __EMSCRIPTEN__
    bool wake() override {
        silent_frames = 0;
        return wake_sound() != 0;
    }
#endif

private:
    SDL_AudioDeviceID id_;
    int rate_, buffer_;
};

AudioFill current_fill = nullptr;  // one device at a time

void SDLCALL callback(void*, Uint8* stream, int len) {
    current_fill(reinterpret_cast<int16_t*>(stream), len / 2);
    apply_device_volume(reinterpret_cast<int16_t*>(stream), len / 2);
#ifdef __EMSCRIPTEN__
    rest_when_silent(reinterpret_cast<const int16_t*>(stream), len / 2);
#endif
}

// On a machine without a sound card the ALSA library writes its own lines ("ALSA lib ... cannot find card")
// on standard error while SDL looks for a device; the game's "Sound card not found" says it all.
// ZMARLO_AUDIO_MESSAGES=1 keeps them, for finding out why no device opens.
[[maybe_unused]] void say_nothing(const char*, int, const char*, int, const char*, ...) {}

void quiet_audio_library() {
#if defined(SDL_AUDIO_DRIVER_ALSA)  // neither the browser nor Windows has ALSA
    const char* keep = std::getenv("ZMARLO_AUDIO_MESSAGES");
    const bool asked = keep && *keep && std::strcmp(keep, "0") != 0;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // None: the library's own handler, which writes on standard error.
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(asked ? nullptr : say_nothing);
    dlclose(alsa);  // still loaded: SDL holds it
#endif
}

}  // namespace

std::unique_ptr<AudioDevice> open_sdl_audio(AudioFill fill) {
    quiet_audio_library();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{}, have{};
    want.freq = wanted_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = wanted_buffer;
    want.callback = callback;
    current_fill = fill;
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0 || have.freq <= 0) {
        if (id != 0) SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return nullptr;
    }
    return std::make_unique<SdlAudio>(id, have);
}

}  // namespace platform
