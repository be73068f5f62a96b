// The settings file: read, saved and read again. A save keeps every line that sets nothing (comments, unknown
// settings, blank lines, bad lines) as it was and in its order, and the file it writes reads back as the one
// it was made from, whether the values are the file's own or all back to their defaults.
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "app/settings_table.h"
#include "fuzz_support.h"

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The lines that set nothing, in order, each with its line end (CRLF, LF or CR), after a byte-order mark.
std::vector<std::string> lines_setting_nothing(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string> out;
    while (!text.empty()) {
        std::size_t stop = text.find_first_of("\r\n");
        std::size_t next = stop == std::string_view::npos ? text.size() : stop + (text.substr(stop, 2) == "\r\n" ? 2 : 1);
        const std::string_view line = text.substr(0, std::min(stop, text.size()));
        const std::string_view body = line.substr(0, line.find('#'));
        const auto eq = body.find('=');
        if (eq == std::string_view::npos || !app::find_setting(trimmed(body.substr(0, eq))))
            out.emplace_back(line);
        text.remove_prefix(next);
    }
    return out;
}

std::vector<std::string> values(const app::options& opts) {
    std::vector<std::string> out;
    for (const auto& s : app::named_settings()) out.push_back(s.name + " = " + app::setting_text(s, opts));
    return out;
}

app::options parsed(const std::string& text) {
    app::options opts;
    std::vector<std::string> warnings;
    app::parse_settings(text, "f.conf", opts, warnings);
    return opts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const app::options read = parsed(text);
    for (const app::options& opts : {read, app::options{}}) {
        const std::string saved = app::updated_settings(text, opts);
        if (values(parsed(saved)) != values(opts)) std::abort();
        if (lines_setting_nothing(saved) != lines_setting_nothing(text)) std::abort();
        if (text.starts_with("\xEF\xBB\xBF") != saved.starts_with("\xEF\xBB\xBF")) std::abort();
    }
    return 0;
}
