// The game's side of the bridge to the page's script (page_bridge.cpp; the page's side is web/bridge.js): the
// calls the page's other files make into the script.
#pragma once

#include <cstdint>

namespace platform::page {

bool webgl_on_cpu();
bool pad_seen();
bool held();
void wait_until_free();
bool fullscreen();
void setup_left();
bool canvas_size(int& w, int& h);
void put_image(const uint32_t* pixels, int w, int rows, int x, int y, bool black_first);
void note_frame();
bool has_sound_worklet();
void start_sound();
void close_sound();
void rest_sound();
bool wake_sound();
void download_file(const char* path, const char* name);
void keep_settings();

}  // namespace platform::page
