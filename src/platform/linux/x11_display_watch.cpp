// The display lost under the window on the Linux desktop. The X server can go away under the game (killed, or
// its connection broken), and another program can destroy the window. Xlib's own answer to either is to print
// and call exit(), past the exit chain. Instead, the game ends through its chain with one line; nothing
// touches the display once it is gone. A window on Wayland is not watched.
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <utility>

#include "platform/ending.h"
#include "platform/sdl/sdl_home.h"

namespace platform {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

SetErrorHandler set_error_handler = nullptr;
SetIoErrorHandler set_io_error_handler = nullptr;
ErrorHandler previous_error_handler = nullptr;
IoErrorHandler previous_io_error_handler = nullptr;
Window watched = 0;            // the game's window
bool display_broken = false;   // the connection to the X server is broken: no more calls on it
bool window_destroyed = false;  // the window was destroyed from outside
bool window_reported = false;

int on_io_error(Display*) {
    display_broken = true;
    // Xlib ends the process if this returns, so the game ends here, without another call on the display.
    display_lost("the connection to the X server broke");
}

int on_error(Display* d, XErrorEvent* e) {
    if (watched != 0 && e->resourceid == watched) {
        window_destroyed = true;  // taken up at the next poll
        return 0;
    }
    return previous_error_handler ? previous_error_handler(d, e) : 0;
}

}  // namespace

// Xlib is already loaded by SDL's X11 driver; nothing here when the window is on another driver.
void watch_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    set_error_handler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    set_io_error_handler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    dlclose(xlib);  // still loaded: SDL holds it
    if (!set_error_handler || !set_io_error_handler) return;
    watched = info.info.x11.window;
    previous_error_handler = set_error_handler(on_error);
    previous_io_error_handler = set_io_error_handler(on_io_error);
}

// The window closes normally: Xlib's own handlers again (a message box after it has a connection of its own).
void unwatch_display() {
    if (!set_error_handler || display_broken) return;
    set_error_handler(previous_error_handler);
    set_io_error_handler(previous_io_error_handler);
    set_error_handler = nullptr;
    set_io_error_handler = nullptr;
    watched = 0;
}

bool display_gone_under() { return display_broken || window_destroyed; }

void take_up_lost_display() {
    // Once: the exit chain that follows may poll again.
    if (window_destroyed && !std::exchange(window_reported, true))
        display_lost("the window was destroyed by another program");
}

}  // namespace platform
