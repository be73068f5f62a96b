// The makers of the backends behind platform::System: a window (SDL, in every home) or none (headless:
// tests, benchmarks, scripted runs). Only system.cpp chooses between them.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

std::unique_ptr<System> make_headless_system();
// Null, with one line on standard error, when there is no display to open.
std::unique_ptr<System> make_sdl_system(const WindowSettings& window);

}  // namespace platform
