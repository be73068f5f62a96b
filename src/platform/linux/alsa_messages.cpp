// On a machine without a sound card the ALSA library writes its own lines ("ALSA lib ... cannot find card")
// on standard error while SDL looks for a device; the game's "Sound card not found" says it all.
// ZMARLO_AUDIO_MESSAGES=1 keeps them, for finding out why no device opens.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_home.h"

namespace platform {

namespace {
void say_nothing(const char*, int, const char*, int, const char*, ...) {}
}

void quiet_audio_library() {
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
}

}  // namespace platform
