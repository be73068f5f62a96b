// The video mode: text or graphics, and which of the two pictures the backend shows.
#pragma once

#include <cstdint>

namespace platform {

// BIOS video mode numbers, as the mode byte at 0040h:0049h holds them.
constexpr uint8_t mode_text = 0x03;
constexpr uint8_t mode_13h = 0x13;
constexpr uint8_t mode_keep_memory = 0x80;  // bit 7: switch without clearing video memory

uint8_t video_mode();                                         // the BIOS mode byte
void set_video_mode(uint8_t mode);                            // 13h (clears page 1 unless bit 7), 3 text

namespace detail {
// Hands the backend the picture of the current mode: page 1 with the DAC, or the console.
void show();
void reset_video_mode();
}  // namespace detail

}  // namespace platform
