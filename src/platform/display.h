// Page 1 and the DAC: the picture the game draws, and saving it as a screenshot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

constexpr int screen_width = 320;
constexpr int screen_height = 200;
constexpr std::size_t page_bytes = 64000;
constexpr int dac_entries = 256;

uint8_t* screen();                                            // page 1, page_bytes bytes
void set_dac(const uint8_t* rgb6, int first = 0, int count = dac_entries);  // 3 bytes per entry
void set_dac_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
const uint8_t* dac();                                         // 768 bytes, 6-bit values
// Writes what is shown now (page 1 through the DAC, brightness and all) as a 320 x 200 PNG.
bool save_screenshot(const std::string& path);
// The screenshot key: saves the picture under a new timestamped name in the user's pictures folder
// ($XDG_PICTURES_DIR, else ~/Pictures, then zmarlo/) and says where on standard output, or why not on
// standard error, and in a note (show_note). The game goes on either way. Returns the file written, empty
// when none.
std::string take_screenshot();
// A short note for the player beside the game's picture, never in it ("screenshot saved to ..."): a window
// shows it in its title for a few seconds, a page beside its canvas; a run without a window drops it.
void show_note(const std::string& text);

namespace detail {
void reset_display();      // page 1 and the DAC black
std::string take_note();  // the note given since the last call, for the window to show; empty when none
}  // namespace detail

}  // namespace platform
