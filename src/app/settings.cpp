#include "app/settings.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/home.h"
#include "platform/utf8_path.h"

namespace app {

namespace {

constexpr const char* default_text =
    "# Zmarlo settings. One setting a line, NAME = VALUE; '#' starts a comment.\n"
    "# Options given on the command line win over these. Delete this file to get the defaults back.\n"
    "\n"
    "# Start in full screen: yes or no (Alt+Enter switches while playing).\n"
    "fullscreen = no\n"
    "\n"
    "# Window size in pixels when not in full screen, WIDTHxHEIGHT (at least 320x240).\n"
    "window = 1280x960\n"
    "\n"
    "# Frames a second: 35 is the game's pace; 0 runs as fast as the machine can.\n"
    "fps = 35\n"
    "\n"
    "# Sound (the effects and the intro's voice): on or off.\n"
    "sound = on\n"
    "\n"
    "# How the picture fills the window: sharp (4:3 as on a VGA monitor, pixels kept crisp)\n"
    "# or whole (whole multiples of the pixels only, as near 4:3 as they allow).\n"
    "scaling = sharp\n";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool number(std::string_view text, int& value, int low, int high) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    value = v;
    return true;
}

bool yes_no(std::string_view text, bool& value) {
    for (std::string_view yes : {"yes", "on", "true", "1"})
        if (text == yes) return value = true, true;
    for (std::string_view no : {"no", "off", "false", "0"})
        if (text == no) return value = false, true;
    return false;
}

}  // namespace

std::string settings_path() {
    namespace fs = std::filesystem;
    const std::string base = platform::settings_home();
    if (base.empty()) return {};
    return platform::utf8_name(platform::fs_path(base) / "zmarlo" / "zmarlo.conf");
}

void parse_settings(const std::string& text, const std::string& name, options& opts,
                    std::vector<std::string>& warnings) {
    // A byte-order mark, as some editors write, is no part of the first line.
    std::istringstream in(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
    std::string raw;
    int line_number = 0;
    // A damaged file is named a few times, not once a line.
    constexpr std::size_t most_named = 5;
    const std::size_t warned_before = warnings.size();
    int unnamed = 0;
    auto warn = [&](std::string message) {
        if (warnings.size() - warned_before < most_named) warnings.push_back(std::move(message));
        else ++unnamed;
    };
    while (std::getline(in, raw)) {
        ++line_number;
        std::string_view line = raw;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        const std::string where = name + " line " + std::to_string(line_number) + ": ";
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            warn(where + "expected NAME = VALUE, not " + echoed(line) + "; line ignored");
            continue;
        }
        const std::string_view key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        auto bad = [&](const char* wants, const char* fallback) {
            warn(where + std::string(key) + " wants " + wants + ", not " + echoed(value) + "; using " + fallback);
        };
        const options defaults;
        if (key == "fullscreen") {
            if (!yes_no(value, opts.fullscreen)) {
                bad("yes or no", "no");
                opts.fullscreen = defaults.fullscreen;
            }
        } else if (key == "window") {
            const auto x = value.find('x');
            int w = 0, h = 0;
            if (x == std::string_view::npos || !number(value.substr(0, x), w, 320, 16384) ||
                !number(value.substr(x + 1), h, 240, 16384)) {
                bad("WIDTHxHEIGHT of at least 320x240", "1280x960");
                opts.window_w = defaults.window_w;
                opts.window_h = defaults.window_h;
            } else {
                opts.window_w = w;
                opts.window_h = h;
            }
        } else if (key == "fps") {
            if (!number(value, opts.fps, 0, 1000)) {
                bad("a number from 0 to 1000", "35");
                opts.fps = defaults.fps;
            }
        } else if (key == "sound") {
            bool on = true;
            if (!yes_no(value, on)) bad("on or off", "on");
            opts.nosound = !on;
        } else if (key == "scaling") {
            if (value == "sharp") {
                opts.scaling = platform::ScaleMode::sharp;
            } else if (value == "whole") {
                opts.scaling = platform::ScaleMode::whole;
            } else {
                bad("sharp or whole", "sharp");
                opts.scaling = defaults.scaling;
            }
        } else {
            warn(where + "unknown setting " + echoed(key) + "; line ignored");
        }
    }
    if (unnamed > 0)
        warnings.push_back(name + ": " + std::to_string(unnamed) + " more bad lines ignored");
}

bool load_settings(const std::string& path, options& opts, std::vector<std::string>& warnings) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(platform::fs_path(path), ec)) return false;
    // A settings file is a few lines: anything much larger is not one.
    constexpr std::size_t most = 1 << 20;
    std::string text, why;
    if (!platform::read_text_file(path, text, most, why)) {
        warnings.push_back("cannot read " + path + " (" + why + "); using the default settings");
        return true;
    }
    parse_settings(text, path, opts, warnings);
    return true;
}

bool write_default_settings(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = platform::fs_path(path).parent_path();
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + platform::utf8_name(folder) + ": " + ec.message();
        return false;
    }
    std::ofstream out(platform::fs_path(path), std::ios::binary);
    out << default_text;
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace app
