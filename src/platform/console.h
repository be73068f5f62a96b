// The text console: 80 x 25 cells, echoed to standard output.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

void console_clear();
void console_write(std::string_view text);
void console_writeln(std::string_view text = {});
const uint16_t* console_cells();
int console_cursor_x();  // the cursor's cell
int console_cursor_y();
void set_console_echo(bool on);
// A screen of its own (the setup screen): text put at a cell in a colour (attribute: background << 4 |
// foreground), never echoed; shown with console_show. A cursor at -1 is hidden.
void console_put(int x, int y, std::string_view text, uint8_t attribute);
void console_set_cursor(int x, int y);
void console_show();

namespace detail {
void reset_console();
}  // namespace detail

}  // namespace platform
