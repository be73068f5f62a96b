// The two backends behind platform::System. Only platform.cpp chooses between them.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

std::unique_ptr<System> make_headless_system();
// Null, with one line on standard error, when there is no display to open.
std::unique_ptr<System> make_sdl_system(const WindowSettings& window);

}  // namespace platform
