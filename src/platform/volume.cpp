// The player's volume, applied where the samples go to the device.
#include "platform/volume.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

std::atomic<int> volume{100};

}  // namespace

void set_device_volume(int percent) { volume = std::clamp(percent, 0, 100); }

void apply_device_volume(int16_t* samples, int count) {
    const int v = volume;
    if (v >= 100) return;
    for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(samples[i] * v / 100);
}

}  // namespace platform
