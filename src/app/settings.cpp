#include "app/settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/settings_table.h"
#include "platform/os.h"
#include "platform/storage.h"
#include "platform/utf8_path.h"

namespace app {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A line of the file and the end it had: LF, CRLF or CR (as old Macs wrote them), or none for a last line.
struct text_line {
    std::string_view body, end;
};
// The lines after a byte-order mark, which some editors write and is no part of the first line.
std::vector<text_line> lines_of(std::string_view text) {
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    std::vector<text_line> lines;
    while (!text.empty()) {
        const auto stop = text.find_first_of("\r\n");
        if (stop == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        const std::size_t end = text.substr(stop, 2) == "\r\n" ? 2 : 1;
        lines.push_back({text.substr(0, stop), text.substr(stop, end)});
        text.remove_prefix(stop + end);
    }
    return lines;
}

// Where a setting's line has its '=' and its '#'; the setting is nullptr for a line that sets none.
struct setting_line {
    const named_setting* setting = nullptr;
    std::size_t equals = std::string_view::npos, hash = std::string_view::npos;
};
setting_line setting_line_of(std::string_view line) {
    setting_line s;
    s.hash = line.find('#');
    s.equals = line.substr(0, s.hash).find('=');
    if (s.equals != std::string_view::npos) s.setting = find_setting(trim(line.substr(0, s.equals)));
    return s;
}

}  // namespace

std::string keys_text(const platform::ActionKeys& keys) {
    std::string text;
    for (const auto& k : keys)
        if (k.make) text += (text.empty() ? "" : ", ") + platform::key_name(k);
    return text.empty() ? "none" : text;
}

std::string updated_settings(const std::string& text, const options& opts) {
    const auto& settings = named_settings();
    std::vector<bool> written(settings.size(), false);
    const std::vector<text_line> lines = lines_of(text);
    // Lines added take the file's own line end; a file with none, the home's.
    std::string_view line_end = platform::text_line_end();
    for (const text_line& l : lines)
        if (!l.end.empty()) {
            line_end = l.end;
            break;
        }
    std::string out = text.starts_with(byte_order_mark) ? std::string(byte_order_mark) : std::string();
    for (const text_line& l : lines) {
        const std::string_view line = l.body;
        const setting_line s = setting_line_of(line);
        if (!s.setting) {
            out += line;  // comments, unknown settings and the rest stay as they were
        } else {
            // The value changes; the name, its spacing and a comment after it stay.
            const std::string_view after = line.substr(0, s.hash).substr(s.equals + 1);
            const std::size_t lead = std::min(after.find_first_not_of(" \t"), after.size());
            const std::size_t last = after.find_last_not_of(" \t");
            const std::string_view gap = last == std::string_view::npos ? std::string_view(" ") : after.substr(last + 1);
            const std::string comment =
                s.hash == std::string_view::npos ? "" : std::string(gap) + std::string(line.substr(s.hash));
            out += std::string(line.substr(0, s.equals + 1)) + std::string(after.substr(0, lead)) +
                   setting_text(*s.setting, opts) + comment;
            written[static_cast<std::size_t>(s.setting - settings.data())] = true;
        }
        out += l.end.empty() ? line_end : l.end;
    }
    // What the file did not say yet, and differs from the defaults, goes at its end.
    const options defaults;
    for (std::size_t i = 0; i < settings.size(); ++i)
        if (const std::string value = setting_text(settings[i], opts);
            !written[i] && value != setting_text(settings[i], defaults))
            out += settings[i].name + " = " + value + std::string(line_end);
    return out;
}

namespace {

// The default file in the home's line ends.
std::string new_settings_text() {
    const std::string text = default_settings_text();
    const std::string_view line_end = platform::text_line_end();
    if (line_end == "\n") return text;
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += line_end;
        else out += c;
    }
    return out;
}

}  // namespace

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
        text = new_settings_text();
    }
    fs::create_directories(platform::fs_path(path).parent_path(), ec);
    if (!platform::replace_file(path, updated_settings(text, opts), error)) return false;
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
    for (const text_line& l : lines_of(text)) {
        ++line_number;
        const setting_line s = setting_line_of(l.body);
        const std::string_view line = trim(l.body.substr(0, s.hash));
        if (line.empty()) continue;
        const std::string where = name + " line " + std::to_string(line_number) + ": ";
        if (s.equals == std::string_view::npos) {
            warn(where + "expected NAME = VALUE, not " + echoed(line) + "; line ignored");
            continue;
        }
        const std::string_view value = trim(l.body.substr(0, s.hash).substr(s.equals + 1));
        const named_setting* setting = s.setting;
        if (!setting) {
            const std::string_view key = trim(l.body.substr(0, s.equals));
            warn(where + "unknown setting " + echoed(key) + "; line ignored");
            continue;
        }
        if (std::string why; !read_setting(*setting, value, opts, why)) {
            // A bad value keeps the setting's default.
            const options defaults;
            copy_setting(*setting, defaults, opts);
            warn(where + why + "; using " + setting_text(*setting, defaults));
        }
        if (setting->action >= 0) set_at[setting->action] = line_number;
    }
    // One key for two actions: it does one of them, as the window decides, and the player hears of it once.
    for (int a = 0; a < platform::action_count; ++a)
        for (const auto& k : opts.keys[a])
            for (int b = a + 1; k.make && b < platform::action_count; ++b)
                if (std::find(opts.keys[b].begin(), opts.keys[b].end(), k) != opts.keys[b].end() &&
                    (set_at[a] || set_at[b]))
                    warn(name + " line " + std::to_string(std::max(set_at[a], set_at[b])) + ": " +
                         platform::key_name(k) + " is a key of both key." +
                         std::string(platform::action_info(a).setting) + " and key." +
                         std::string(platform::action_info(b).setting) + "; it does " +
                         std::string(platform::action_info(platform::action_of_key(opts.keys, k)).setting));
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
    if (!platform::replace_file(path, new_settings_text(), error)) return false;
    platform::keep_written_files();
    return true;
}

}  // namespace app
