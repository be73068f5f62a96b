// The player's volume: scales what the host's audio device plays, never what the game computes, so a
// headless run's sound and every measure of it stay as they are.
#pragma once

#include <cstdint>

namespace platform {

void set_device_volume(int percent);  // 0 to 100; 100 plays the samples as they are
// Scales samples on their way to the device (the device's own thread).
void apply_device_volume(int16_t* samples, int count);

}  // namespace platform
