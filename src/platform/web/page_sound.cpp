// A page's sound. Where the browser has audio worklets the game's sound goes through one of the page's own
// (web/sound-worklet.js): the browser's audio thread asks for each buffer, and the page fills it from the
// game's mixer on its one thread, between the game's frames; elsewhere SDL's audio plays it. Either way a
// buffer of 6 ms would be asked for 172 times a second and run dry whenever a frame or the browser holds that
// thread longer. 23 ms: a quarter of the calls, and sound that holds on a busy phone.
//
// A page's sound keeps the browser's audio threads running even while it is silent, a few per cent of a core
// on a phone. After a second of silence the page's sound rests (its fill is not called); the voice driver
// wakes it at its next order. Only a rest the game began is ended here: a sound the browser holds back until
// the player's first touch or key stays held.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "platform/sdl/sdl_home.h"
#include "platform/volume.h"
#include "platform/web/page_bridge.h"

namespace platform {

namespace {
constexpr int rate = 44100;
constexpr int rest_after_frames = rate;  // a second
int silent_frames = 0;

// The worklet's device. The page calls the fill only while the game waits, on the game's own thread, so the
// game and the fill never meet and the lock holds nothing.
class PageAudio final : public AudioDevice {
public:
    explicit PageAudio(AudioFill fill) : fill_(fill) { open = this; }
    ~PageAudio() override {
        open = nullptr;
        page::close_sound();
    }
    int rate() const override { return platform::rate; }
    int buffer_frames() const override { return sound_buffer_frames(); }
    void lock() override {}
    void unlock() override {}
    void start() override { page::start_sound(); }
    bool wake() override { return wake_sound(); }

    const float* fill(int frames) {
        samples_.resize(size_t(frames));
        floats_.resize(size_t(frames));
        fill_(samples_.data(), frames);
        apply_device_volume(samples_.data(), frames);
        sound_filled(samples_.data(), frames);
        std::transform(samples_.begin(), samples_.end(), floats_.begin(), [](int16_t s) { return s / 32768.0f; });
        return floats_.data();
    }

    static PageAudio* open;

private:
    AudioFill fill_;
    std::vector<int16_t> samples_;
    std::vector<float> floats_;
};

PageAudio* PageAudio::open = nullptr;

}  // namespace

std::unique_ptr<AudioDevice> own_audio_device(AudioFill fill) {
    if (!page::has_sound_worklet()) return nullptr;
    return std::make_unique<PageAudio>(fill);
}

int sound_buffer_frames() { return 1024; }

void sound_filled(const int16_t* out, int n) {
    if (std::any_of(out, out + n, [](int16_t s) { return s != 0; })) silent_frames = 0;
    else if ((silent_frames += n) >= rest_after_frames) page::rest_sound();
}

bool wake_sound() {
    silent_frames = 0;
    return page::wake_sound();
}

// The browser's audio writes no lines of its own.
void quiet_audio_library() {}

}  // namespace platform

// The worklet asks for the next buffer: `frames` samples, from -1 to 1 (silence with no device open).
extern "C" EMSCRIPTEN_KEEPALIVE const float* zm_sound_fill(int frames) {
    static std::vector<float> silence;
    if (platform::PageAudio::open) return platform::PageAudio::open->fill(frames);
    silence.assign(size_t(frames), 0.0f);
    return silence.data();
}
