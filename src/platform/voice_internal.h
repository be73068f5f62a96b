// Between the rest of the platform layer and the voice driver.
#pragma once

#include <cstdint>

namespace platform {

uint64_t clock_us();                      // the platform's clock (virtual when headless)
void voice_clock_advanced(uint64_t now);  // the virtual clock moved: the silent device plays up to now
void voice_shutdown();                    // the device closes before the backend goes
// The host's audio devices changed (`came`: one was added): a lost device gives way to the default one.
void voice_device_changed(bool came);

}  // namespace platform
