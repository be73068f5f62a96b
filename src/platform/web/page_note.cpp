// A note for the player (show_note) is the page's to show beside its canvas: the page says what became of a
// screenshot itself when it offers it (Module.zmSaid, page_bridge.cpp); the tab's title is left alone.
#include "platform/sdl/sdl_home.h"

namespace platform {

bool note_in_window(SDL_Window*, const std::string&) { return false; }

}  // namespace platform
