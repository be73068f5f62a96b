// Page 1 and the DAC: the picture the game draws, and saving it as a screenshot.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "platform/platform.h"
#include "platform/png.h"
#include "platform/utf8_path.h"

namespace platform {

namespace {

// One palette index per pixel, 320 x 200, each looked up in dac_rgb.
std::array<uint8_t, page_bytes> page1{};
// Three 6-bit values per entry; every write masks with 63, so each stays in 0..63.
std::array<uint8_t, 3 * dac_entries> dac_rgb{};
std::string note;  // for the window to pick up

}  // namespace

void detail::reset_display() {
    page1.fill(0);
    dac_rgb.fill(0);
    note.clear();
}

void show_note(const std::string& text) { note = text; }

std::string detail::take_note() { return std::exchange(note, {}); }

uint8_t* screen() { return page1.data(); }

void set_dac(const uint8_t* rgb6, int first, int count) {
    // A start off the table or a count of zero or less writes nothing. A run past the end is cut
    // short: first 250 with count 10 becomes 6 entries, 250..255, reading 18 bytes of rgb6.
    if (first < 0 || count <= 0 || first >= dac_entries) return;
    count = std::min(count, dac_entries - first);
    for (int i = 0; i < 3 * count; ++i) dac_rgb[3 * first + i] = rgb6[i] & 63;
}

// index is a uint8_t, so 3 * index + 2 is at most 767 and always inside the table.
void set_dac_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    dac_rgb[3 * index + 0] = red & 63;
    dac_rgb[3 * index + 1] = green & 63;
    dac_rgb[3 * index + 2] = blue & 63;
}

const uint8_t* dac() { return dac_rgb.data(); }

bool save_screenshot(const std::string& path) {
    // Four bytes per pixel, with the palette applied by indexed_to_rgba.
    std::vector<uint8_t> rgba(4 * page_bytes);
    indexed_to_rgba(page1.data(), page_bytes, dac_rgb.data(), rgba.data());
    return write_png(path, screen_width, screen_height, rgba.data());
}

std::string take_screenshot() {
    namespace fs = std::filesystem;
    // Only mode 13h has a picture in page 1; any other mode gives no file and no note.
    if (video_mode() != mode_13h) return {};  // the text screens are not pictures
    std::string why;
    const std::string pictures = pictures_home(why);
    if (pictures.empty()) {
        std::fprintf(stderr, "zmarlo: no folder for screenshots (%s)\n", why.c_str());
        show_note("no screenshot: no folder for them");
        return {};
    }
    const fs::path folder = fs_path(pictures) / "zmarlo";
    std::error_code ec;
    // Errors come back through ec rather than as exceptions, so a failed folder ends in a note and
    // the game goes on.
    fs::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "zmarlo: cannot make %s: %s\n", utf8_name(folder).c_str(), ec.message().c_str());
        show_note("no screenshot: cannot make " + utf8_name(folder));
        return {};
    }
    const std::time_t t = std::time(nullptr);
    const std::tm local = local_time(t);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "zmarlo-%Y%m%d-%H%M%S", &local);
    // Several in one second get -2, -3, ...
    fs::path file = folder / (std::string(stamp) + ".png");
    // Tries -2 up to -999. If every name is taken, the exists check below fails the screenshot
    // rather than overwrite a file.
    for (int n = 2; fs::exists(file, ec) && n < 1000; ++n)
        file = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    const std::string name = utf8_name(file);
    if (fs::exists(file, ec) || !save_screenshot(name)) {
        std::fprintf(stderr, "zmarlo: cannot write %s\n", name.c_str());
        show_note("no screenshot: cannot write " + name);
        return {};
    }
    std::printf("Screenshot saved to %s\n", name.c_str());
    // Flushed at once so the line is not held in a buffer behind later output.
    std::fflush(stdout);
    show_note("screenshot saved to " + name);
    return name;
}

}  // namespace platform
