// The video mode: text or graphics, and which of the two pictures the backend shows.
#include <array>

#include "platform/platform.h"

namespace platform {

namespace {

uint8_t mode_byte = mode_text;

}  // namespace

void detail::reset_video_mode() { mode_byte = mode_text; }

void detail::show() {
    System* backend = detail::backend();
    if (!backend) return;
    if (mode_byte == mode_13h)
        backend->show_graphics(screen(), dac());
    else
        backend->show_text(console_cells(), console_cursor_x(), console_cursor_y());
}

uint8_t video_mode() { return mode_byte; }

void set_video_mode(uint8_t mode) {
    uint8_t number = mode & static_cast<uint8_t>(~mode_keep_memory);
    if (number == mode_13h && !(mode & mode_keep_memory)) std::fill(screen(), screen() + page_bytes, uint8_t{0});
    if (number != mode_13h) {
        // Back in text mode the console shows what was written before graphics began.
        number = mode_text;
    }
    mode_byte = number;
    detail::show();
}

}  // namespace platform
