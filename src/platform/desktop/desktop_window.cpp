// What a window on a desktop (Linux, Windows) does where a page does otherwise: its renderer draws every
// picture, gamepads are looked for from the start, the screenshot key writes a file, and notes for the player
// go in the window's title.
#include <SDL.h>

#include "platform/display.h"
#include "platform/sdl/sdl_home.h"

namespace platform {

std::unique_ptr<PictureOutput> own_picture_output(ScaleMode) { return nullptr; }
bool may_look_for_pads() { return true; }
bool home_toggles_fullscreen() { return false; }
void give_screenshot() { take_screenshot(); }

bool note_in_window(SDL_Window* window, const std::string& note) {
    SDL_SetWindowTitle(window, (std::string(window_title) + " - " + note).c_str());
    return true;
}

}  // namespace platform
