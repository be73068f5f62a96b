#include "app/settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/os.h"
#include "platform/storage.h"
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
    "scaling = sharp\n"
    "\n"
    "# Sound volume, 0 to 100 (percent).\n"
    "volume = 100\n"
    "\n"
    "# Keys: key.ACTION = KEY or KEY, KEY (zmarlo --setup sets them; man zmarlo names every key). Actions:\n"
    "# left right jump jump_left jump_right down fire pause detail darker brighter nake simmer quit\n"
    "# fullscreen screenshot. An action not named here keeps its usual keys, for example:\n"
    "# key.fire = Space, Left Ctrl\n"
    "\n"
    "# Gamepad: pad.fire, pad.button2, pad.pause, pad.quit = a button's number (0 A, 1 B, 2 X, 3 Y,\n"
    "# 4 Back, 6 Start, ...) or none; pad.deadzone = 0 to 90 (percent of the stick's travel).\n";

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

int action_named(std::string_view name) {
    for (int a = 0; a < platform::action_count; ++a)
        if (platform::action_info(a).setting == name) return a;
    return -1;
}

// Up to two keys, by name, separated by commas; "none" for no key. The game's actions take keys alone,
// the window's may have Alt with them.
bool read_keys(std::string_view text, int action, platform::ActionKeys& keys, std::string& why) {
    platform::ActionKeys read{};
    int count = 0;
    if (text != "none") {
        while (true) {
            const auto comma = text.find(',');
            const std::string_view name = trim(text.substr(0, comma));
            platform::BoundKey k;
            if (!platform::key_from_name(name, k)) {
                why = "no key is called " + echoed(name);
                return false;
            }
            if (k.alt && platform::action_info(action).game_byte != 0) {
                why = "the game takes its keys without Alt, not " + echoed(name);
                return false;
            }
            if (count == platform::keys_per_action) {
                why = "at most two keys, not " + echoed(text);
                return false;
            }
            read[count++] = k;
            if (comma == std::string_view::npos) break;
            text.remove_prefix(comma + 1);
        }
    }
    keys = read;
    return true;
}

int* pad_setting(platform::PadSettings& pad, std::string_view key) {
    if (key == "pad.fire") return &pad.fire;
    if (key == "pad.button2") return &pad.button2;
    if (key == "pad.pause") return &pad.pause;
    if (key == "pad.quit") return &pad.quit;
    return nullptr;
}

bool pad_button(std::string_view text, int& button) {
    if (text == "none") return button = -1, true;
    return number(text, button, 0, 31);
}

std::string pad_button_text(int button) { return button < 0 ? "none" : std::to_string(button); }

}  // namespace

std::string keys_text(const platform::ActionKeys& keys) {
    std::string text;
    for (const auto& k : keys)
        if (k.make) text += (text.empty() ? "" : ", ") + platform::key_name(k);
    return text.empty() ? "none" : text;
}

std::vector<std::pair<std::string, std::string>> setting_lines(const options& opts) {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"fullscreen", opts.fullscreen ? "yes" : "no"},
        {"window", opts.window_w > 0 && opts.window_h > 0
                       ? std::to_string(opts.window_w) + "x" + std::to_string(opts.window_h)
                       : "1280x960"},
        {"fps", std::to_string(opts.fps)},
        {"sound", opts.nosound ? "off" : "on"},
        {"scaling", opts.scaling == platform::ScaleMode::whole ? "whole" : "sharp"},
        {"volume", std::to_string(opts.volume)},
    };
    for (int a = 0; a < platform::action_count; ++a)
        lines.emplace_back("key." + std::string(platform::action_info(a).setting), keys_text(opts.keys[a]));
    lines.emplace_back("pad.fire", pad_button_text(opts.pad.fire));
    lines.emplace_back("pad.button2", pad_button_text(opts.pad.button2));
    lines.emplace_back("pad.pause", pad_button_text(opts.pad.pause));
    lines.emplace_back("pad.quit", pad_button_text(opts.pad.quit));
    lines.emplace_back("pad.deadzone", std::to_string(opts.pad.dead_zone));
    return lines;
}

std::string updated_settings(const std::string& text, const options& opts) {
    const auto wanted = setting_lines(opts);
    const auto defaults = setting_lines(options{});
    std::vector<bool> written(wanted.size(), false);
    std::string out;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        std::string_view line = raw;
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        const auto hash = line.find('#');
        const std::string_view body = line.substr(0, hash);
        const auto eq = body.find('=');
        std::size_t which = wanted.size();
        if (eq != std::string_view::npos)
            for (std::size_t i = 0; i < wanted.size(); ++i)
                if (trim(body.substr(0, eq)) == wanted[i].first) which = i;
        if (which == wanted.size()) {
            out += raw;  // comments, unknown settings and the rest stay as they were
        } else {
            // The value changes; the name, its spacing and a comment after it stay.
            const std::string_view after = body.substr(eq + 1);
            const std::size_t lead = std::min(after.find_first_not_of(" \t"), after.size());
            const std::size_t last = after.find_last_not_of(" \t");
            const std::string_view gap = last == std::string_view::npos ? std::string_view(" ") : after.substr(last + 1);
            const std::string comment = hash == std::string_view::npos ? "" : std::string(gap) + std::string(line.substr(hash));
            out += std::string(line.substr(0, eq + 1)) + std::string(after.substr(0, lead)) + wanted[which].second +
                   comment + (cr ? "\r" : "");
            written[which] = true;
        }
        out += '\n';
    }
    // What the file did not say yet, and differs from the defaults, goes at its end.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!written[i] && wanted[i].second != defaults[i].second)
            out += wanted[i].first + " = " + wanted[i].second + "\n";
    return out;
}

bool save_settings(const std::string& path, const options& opts, std::string& error) {
    namespace fs = std::filesystem;
    std::string text, why;
    std::error_code ec;
    if (fs::exists(platform::fs_path(path), ec)) {
        if (!platform::read_text_file(path, text, 1 << 20, why)) {
            error = "cannot read " + path + " (" + why + "); nothing saved";
            return false;
        }
    } else {
        text = default_text;
    }
    const std::string updated = updated_settings(text, opts);
    fs::create_directories(platform::fs_path(path).parent_path(), ec);
    // Written beside it and then put in its place, so a failed write leaves the old file whole.
    const std::string fresh = path + ".new";
    {
        std::ofstream out(platform::fs_path(fresh), std::ios::binary | std::ios::trunc);
        out << updated;
        out.close();
        if (!out) {
            error = "cannot write " + fresh;
            fs::remove(platform::fs_path(fresh), ec);
            return false;
        }
    }
    fs::rename(platform::fs_path(fresh), platform::fs_path(path), ec);
    if (ec) {
        error = "cannot write " + path + ": " + ec.message();
        fs::remove(platform::fs_path(fresh), ec);
        return false;
    }
    platform::keep_written_files();
    return true;
}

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
    std::array<int, platform::action_count> set_at{};  // the line that set an action's keys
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
        } else if (key == "volume") {
            if (!number(value, opts.volume, 0, 100)) {
                bad("a number from 0 to 100", "100");
                opts.volume = defaults.volume;
            }
        } else if (key.starts_with("key.") && action_named(key.substr(4)) >= 0) {
            const int a = action_named(key.substr(4));
            std::string why;
            if (!read_keys(value, a, opts.keys[a], why)) {
                warn(where + std::string(key) + ": " + why + "; using " + keys_text(defaults.keys[a]));
                opts.keys[a] = defaults.keys[a];
            }
            set_at[a] = line_number;
        } else if (int* button = pad_setting(opts.pad, key)) {
            if (!pad_button(value, *button)) {
                platform::PadSettings usual;
                *button = *pad_setting(usual, key);
                bad("a button's number from 0 to 31, or none", pad_button_text(*button).c_str());
            }
        } else if (key == "pad.deadzone") {
            if (!number(value, opts.pad.dead_zone, 0, 90)) {
                bad("a number from 0 to 90", "0");
                opts.pad.dead_zone = defaults.pad.dead_zone;
            }
        } else {
            warn(where + "unknown setting " + echoed(key) + "; line ignored");
        }
    }
    // One key for two actions: it does the first, and the player hears of it once.
    for (int a = 0; a < platform::action_count; ++a)
        for (const auto& k : opts.keys[a])
            for (int b = a + 1; k.make && b < platform::action_count; ++b)
                if (std::find(opts.keys[b].begin(), opts.keys[b].end(), k) != opts.keys[b].end() &&
                    (set_at[a] || set_at[b]))
                    warn(name + " line " + std::to_string(std::max(set_at[a], set_at[b])) + ": " +
                         platform::key_name(k) + " is a key of both key." +
                         std::string(platform::action_info(a).setting) + " and key." +
                         std::string(platform::action_info(b).setting) + "; it does " +
                         std::string(platform::action_info(a).setting));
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
    platform::keep_written_files();
    return true;
}

}  // namespace app
