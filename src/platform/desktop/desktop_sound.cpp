// A window's sound (Linux, Windows): a short buffer, so a sound starts promptly, and a device that never
// rests.
#include "platform/sdl/sdl_home.h"

namespace platform {

std::unique_ptr<AudioDevice> own_audio_device(AudioFill) { return nullptr; }
int sound_buffer_frames() { return 256; }  // about 6 ms at 44.1 kHz: a sound waits this long and a little more
void sound_filled(const int16_t*, int) {}
bool wake_sound() { return false; }

}  // namespace platform
