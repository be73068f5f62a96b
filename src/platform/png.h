// A small PNG writer (8-bit RGBA), for screenshots and the asset tool's exports.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

bool write_png(const std::string& path, int width, int height, const uint8_t* rgba);

// Palette index pixels through a 6-bit palette (768 bytes) to RGBA; index `transparent` (or none when -1)
// becomes alpha 0. Colours go from 6 to 8 bits as (v << 2) | (v >> 4).
void indexed_to_rgba(const uint8_t* pixels, std::size_t count, const uint8_t* rgb6, uint8_t* rgba,
                     int transparent = -1);

inline uint8_t expand6(uint8_t v) { return static_cast<uint8_t>(((v & 63) << 2) | ((v & 63) >> 4)); }

}  // namespace platform
