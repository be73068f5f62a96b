// What the Linux desktop watches and Windows has not: no X server that could go away under the window, and
// no ALSA writing lines of its own while SDL looks for a sound device.
#include "platform/sdl/sdl_home.h"

namespace platform {

void watch_display(SDL_Window*) {}
void unwatch_display() {}
bool display_gone_under() { return false; }
void take_up_lost_display() {}

void quiet_audio_library() {}

}  // namespace platform
