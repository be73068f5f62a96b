// A page's sound. A page fills each buffer on its one thread, between the game's frames: a buffer of 6 ms
// would be asked for 172 times a second and run dry whenever a frame or the browser holds that thread
// longer. 23 ms: a quarter of the calls, and sound that holds on a busy phone.
//
// A page's sound keeps the browser's audio threads running even while it is silent, a few per cent of a core
// on a phone. After a second of silence the page's sound rests (its fill is not called); the voice driver
// wakes it at its next order. Only a rest the game began is ended here: a sound the browser holds back until
// the player's first touch or key stays held.
#include <algorithm>

#include "platform/sdl/sdl_home.h"
#include "platform/web/page_bridge.h"

namespace platform {

namespace {
constexpr int rest_after_frames = 44100;  // a second at the rate the device is asked for
int silent_frames = 0;
}  // namespace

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
