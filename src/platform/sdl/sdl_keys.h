// Host keys to the PC keyboard's set-1 make codes. Kept apart from the window so the table reads on its own.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

namespace platform {

// The make code of the key at this physical position; make 0 for a key the PC keyboard has not got.
KeyCode set1_key(SDL_Scancode scancode);

}  // namespace platform
