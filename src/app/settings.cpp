#include "app/settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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
        const named_setting* which = eq == std::string_view::npos ? nullptr : find_setting(trim(body.substr(0, eq)));
        if (!which) {
            out += raw;  // comments, unknown settings and the rest stay as they were
        } else {
            // The value changes; the name, its spacing and a comment after it stay.
            const std::string_view after = body.substr(eq + 1);
            const std::size_t lead = std::min(after.find_first_not_of(" \t"), after.size());
            const std::size_t last = after.find_last_not_of(" \t");
            const std::string_view gap = last == std::string_view::npos ? std::string_view(" ") : after.substr(last + 1);
            const std::string comment = hash == std::string_view::npos ? "" : std::string(gap) + std::string(line.substr(hash));
            out += std::string(line.substr(0, eq + 1)) + std::string(after.substr(0, lead)) + setting_text(*which, opts) +
                   comment + (cr ? "\r" : "");
            written[static_cast<std::size_t>(which - settings.data())] = true;
        }
        out += '\n';
    }
    // What the file did not say yet, and differs from the defaults, goes at its end.
    const options defaults;
    for (std::size_t i = 0; i < settings.size(); ++i)
        if (const std::string value = setting_text(settings[i], opts);
            !written[i] && value != setting_text(settings[i], defaults))
            out += settings[i].name + " = " + value + "\n";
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
        text = default_settings_text();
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
        const named_setting* setting = find_setting(key);
        if (!setting) {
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
    out << default_settings_text();
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    platform::keep_written_files();
    return true;
}

}  // namespace app
