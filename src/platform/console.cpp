// The text console: 80 x 25 cells of character and attribute, echoed to standard output.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr int console_columns = 80;
constexpr int console_rows = 25;
// The high byte is the attribute and the low byte the character.
constexpr uint16_t blank_cell = 0x0720;  // space, light grey on black
// Cells are stored row by row: cell (x, y) is at y * 80 + x.
std::array<uint16_t, console_columns * console_rows> cells;
int cursor_x = 0, cursor_y = 0;
bool echo = true;

// Moves rows 1 to 24 up by one, blanks the bottom row and puts the cursor on it; cursor_x is left
// to the caller.
void console_scroll() {
    std::memmove(cells.data(), cells.data() + console_columns,
                 sizeof(uint16_t) * console_columns * (console_rows - 1));
    std::fill(cells.end() - console_columns, cells.end(), blank_cell);
    cursor_y = console_rows - 1;
}

// In mode 13h the cells change without any redraw.
void show_if_text() {
    if (video_mode() != mode_13h) detail::show();
}

}  // namespace

void detail::reset_console() {
    cells.fill(blank_cell);
    cursor_x = cursor_y = 0;
}

void console_clear() {
    cells.fill(blank_cell);
    cursor_x = cursor_y = 0;
    show_if_text();
}

void console_write(std::string_view text) {
    if (cursor_x < 0 || cursor_y < 0) cursor_x = cursor_y = 0;  // a hidden cursor writes from the top
    for (char c : text) {
        if (c == '\n') {
            cursor_x = 0;
            if (++cursor_y >= console_rows) console_scroll();
        } else if (c == '\r') {
            cursor_x = 0;
        } else {
            // Text written here always takes attribute 07h, whereas console_put uses the attribute
            // it is given.
            cells[cursor_y * console_columns + cursor_x] = static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(c));
            // For example, a character at column 79 of row 24 wraps to column 0 and scrolls the
            // screen.
            if (++cursor_x >= console_columns) {
                cursor_x = 0;
                if (++cursor_y >= console_rows) console_scroll();
            }
        }
    }
    // The echo is the raw text, carriage returns included.
    if (echo) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    show_if_text();
}

void console_writeln(std::string_view text) {
    std::string line(text);
    line += '\n';
    console_write(line);  // one redraw for the line and its end
}

const uint16_t* console_cells() { return cells.data(); }
void set_console_echo(bool on) { echo = on; }
int console_cursor_x() { return cursor_x; }

// Neither moves the cursor nor redraws. Each character is clipped on its own, so x = -2 with "abc"
// writes only 'c', at column 0.
void console_put(int x, int y, std::string_view text, uint8_t attribute) {
    if (y < 0 || y >= console_rows) return;
    for (char c : text) {
        if (x >= 0 && x < console_columns)
            cells[y * console_columns + x] = static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(c));
        ++x;
    }
}

// Any point off the screen stores -1 for both coordinates, rather than a clamped position.
void console_set_cursor(int x, int y) {
    const bool inside = x >= 0 && x < console_columns && y >= 0 && y < console_rows;
    cursor_x = inside ? x : -1;
    cursor_y = inside ? y : -1;
}

void console_show() { show_if_text(); }
int console_cursor_y() { return cursor_y; }

}  // namespace platform
