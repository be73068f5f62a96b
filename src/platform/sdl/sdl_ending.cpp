// How the window's game ends when it cannot go on: a stop's line in a box. The display lost under the game
// is the home's to watch (sdl_home.h).
#include <cstdio>

#include "platform/errors.h"
#include "platform/sdl/sdl_system.h"

namespace platform {

namespace {
constexpr const char* error_title = "Zmarlo: error";
}

// A player who started the game from a menu has no terminal to read the stop's line on. The box holds it in
// lines that fit on the screen; standard error has the one line.
void SdlSystem::show_error(const std::string& line) {
    if (display_gone_under()) return;
    SDL_HideWindow(window_);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, error_title, box_text(line).c_str(), nullptr) != 0)
        std::fprintf(stderr, "zmarlo: no message box (%s)\n", SDL_GetError());
}

}  // namespace platform
