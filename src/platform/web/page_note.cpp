// A note for the player (show_note) is the page's to show beside its canvas, through the bridge's hook
// zmNote; the window's title is the tab's, which the game leaves alone.
#include "platform/sdl/sdl_home.h"

namespace platform {

bool note_in_window(SDL_Window*, const std::string&) { return false; }

}  // namespace platform
