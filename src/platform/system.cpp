// The platform's start and end: the backend is chosen here and every room starts from its clean state.
#include <new>

#include "platform/backends.h"
#include "platform/voice_internal.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Never destroyed: at exit, only shutdown() closes the window, never a static destructor.
std::unique_ptr<System>& the_backend = *new std::unique_ptr<System>;

void on_new_failure() { out_of_memory(); }

}  // namespace

bool init(Backend kind, const WindowSettings& window) {
    return init(kind == Backend::sdl ? make_sdl_system(window) : make_headless_system());
}

bool init(std::unique_ptr<System> system) {
    voice_shutdown();
    the_backend = std::move(system);
    if (!the_backend) return false;
    std::set_new_handler(on_new_failure);
    detail::catch_end_signals();
    detail::reset_display();
    detail::reset_video_mode();
    detail::reset_console();
    detail::reset_clock();
    detail::reset_pacing();
    detail::reset_ending();
    detail::reset_keys();
    return true;
}

void shutdown() {
    voice_shutdown();
    the_backend.reset();
}

System& sys() { return *the_backend; }
bool is_headless() { return !the_backend || the_backend->headless(); }

System* detail::backend() { return the_backend.get(); }

void System::show_error(const std::string&) {}

}  // namespace platform
