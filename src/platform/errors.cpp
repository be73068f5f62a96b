// Run-time errors and warnings: what the game says when something is wrong, in one line each.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/platform.h"
#include "platform/utf8_path.h"

namespace platform {

namespace {

int warning_count = 0;

}  // namespace

std::string file_problem(std::string_view file, int code, std::string_view what_else) {
    // The folder as the player would look for it: the data folder, or the current one, made absolute.
    std::error_code ec;
    const std::filesystem::path named = fs_path(data_path(file));
    const std::filesystem::path full = std::filesystem::absolute(named, ec);
    const std::string parent = utf8_name((ec ? named : full).parent_path());
    const std::string folder = parent.empty() ? std::string(".") : parent;
    const std::string name(file);
    // A mod's file is the mod author's to mend, not the game's: the player is told whose it is.
    const std::string whose = from_mod(file) ? " (from the mod '" + mod_name() + "')" : "";
    if (!what_else.empty()) return name + " in " + folder + " " + std::string(what_else) + whose;
    switch (code) {
        case dos::file_not_found: return name + " not found in " + folder;
        case dos::path_not_found: return name + " not found: there is no folder " + folder;
        case dos::access_denied: return name + " in " + folder + " cannot be read (access denied)" + whose;
        case dos::disk_read_error: return name + " in " + folder + " is cut short" + whose;
        case dos::file_not_open: return name + " in " + folder + " could not be opened" + whose;
        default:
            return name + " in " + folder + " is damaged (code " + std::to_string(code) + ")" + whose;
    }
}

namespace {

// What a stop with this run-time error means, for a line that does not say it before a colon.
std::string plain_words(int code) {
    switch (code) {
        case dos::file_not_found: return "A game file is missing.";
        case dos::path_not_found: return "The game's folder is missing.";
        case dos::access_denied: return "A game file cannot be read.";
        case dos::disk_read_error: return "A game file is cut short.";
        case dos::file_not_open: return "A game file could not be opened.";
        case 203: return "Out of memory.";
        default: return "The game had to stop (run-time error " + std::to_string(code) + ").";
    }
}

bool is_path(std::string_view word) {
    return word.find('/') != std::string_view::npos || word.find('\\') != std::string_view::npos;
}

// A word that begins a path of its own: "/usr", "\\server", "~/games", "C:\Users", "D:/games".
bool starts_path(std::string_view word) {
    if (word.empty()) return false;
    if (word[0] == '/' || word[0] == '\\' || word[0] == '~') return true;
    const bool letter = (word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z');
    return word.size() >= 2 && letter && word[1] == ':';
}

// Whether words[next] still belongs to the path before it, which a space split ("C:\Program Files\zmarlo",
// "/home/me/Meine Spiele/Z-MARLO für alle/data"): the path goes on up to a later word that carries on its
// folders ("für alle\data"), and over a capitalised name ("C:\Program Files"). A clause's end, an aside in
// brackets or a path of its own ends it.
bool path_goes_on(const std::vector<std::string_view>& words, std::size_t next) {
    const std::string_view before = words[next - 1];
    if (before.back() == ';' || before.back() == ',') return false;
    if (words[next][0] >= 'A' && words[next][0] <= 'Z' && !starts_path(words[next])) return true;
    for (std::size_t j = next; j < words.size(); ++j) {
        const std::string_view word = words[j];
        if (starts_path(word)) return false;
        if (is_path(word)) return true;
        if (word[0] == '(' || word.back() == ';' || word.back() == ',') return false;
    }
    return false;
}

}  // namespace

std::string box_text(std::string_view line, std::size_t width) {
    if (width < 8) width = 8;
    constexpr std::string_view us = "zmarlo: ";
    if (line.substr(0, us.size()) == us) line.remove_prefix(us.size());
    // The headline: what the line says before its first colon, when that is a few words and no path.
    std::string head;
    std::string_view body = line;
    if (const auto colon = line.find(": "); colon != std::string_view::npos && colon <= 60 &&
                                            !is_path(line.substr(0, colon))) {
        head = std::string(line.substr(0, colon)) + ".";
        body = line.substr(colon + 2);
    } else if (const auto at = line.find("run-time error "); at != std::string_view::npos) {
        head = plain_words(std::atoi(std::string(line.substr(at + 15)).c_str()));
    } else {
        head = "The game had to stop.";
    }
    if (!head.empty() && head[0] >= 'a' && head[0] <= 'z') head[0] = static_cast<char>(head[0] - 'a' + 'A');

    std::string out = head + "\n";
    if (body.empty()) return out;
    out += "\n";
    std::string current;  // the line being filled
    auto flush = [&] {
        if (!current.empty()) out += current + "\n";
        current.clear();
    };
    // A word or path longer than a line goes on lines of its own, broken after a slash or backslash where it
    // has one, else where the line is full.
    auto add = [&](std::string_view word) {
        if (!current.empty() && current.size() + 1 + word.size() > width) flush();
        if (!current.empty()) current += ' ';
        while (current.size() + word.size() > width) {
            std::size_t cut = width - current.size();
            if (const auto slash = word.substr(0, cut).find_last_of("/\\");
                slash != std::string_view::npos && slash > 0)
                cut = slash + 1;
            current += word.substr(0, cut);
            word.remove_prefix(cut);
            flush();
        }
        current += word;
    };
    std::vector<std::string_view> words;
    for (std::size_t pos = 0; pos < body.size();) {
        if (body[pos] == ' ') {
            ++pos;
            continue;
        }
        std::size_t end = body.find(' ', pos);
        if (end == std::string_view::npos) end = body.size();
        words.push_back(body.substr(pos, end - pos));
        pos = end;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (!is_path(word)) {
            add(word);
            if (word.back() == ';') flush();  // the next clause on a line of its own
            continue;
        }
        // A path on a line of its own, spaces and all, with what closes it ("/home/me;" or "/home/me)") left
        // on it.
        std::size_t last = i;
        while (last + 1 < words.size() && path_goes_on(words, last + 1)) ++last;
        const std::size_t from = static_cast<std::size_t>(word.data() - body.data());
        const std::size_t to = static_cast<std::size_t>(words[last].data() - body.data()) + words[last].size();
        flush();
        add(body.substr(from, to - from));
        flush();
        i = last;
    }
    flush();
    return out;
}

void warn(std::string_view line) {
    ++warning_count;
    std::fflush(stdout);
    std::fprintf(stderr, "zmarlo: warning: %.*s\n", static_cast<int>(line.size()), line.data());
}

void warn_file(std::string_view file, int code, std::string_view what_else) {
    // A missing folder stops the game at its map a moment later, and that line says it all.
    if (code == dos::path_not_found) return;
    warn(file_problem(file, code, what_else) +
         (code == dos::disk_read_error ? "; going on with what was read" : "; going on without it"));
}

int warnings_given() { return warning_count; }

void runtime_error(int code) {
    detail::stop(code, code == 203 ? "zmarlo: out of memory (run-time error 203)"
                           : "zmarlo: run-time error " + std::to_string(code));
}

void runtime_error(int code, std::string_view file) {
    std::string line = "zmarlo: " + file_problem(file, code) + " (run-time error " + std::to_string(code) + ")";
    if (code == dos::file_not_found || code == dos::path_not_found) line += "; --data DIR names the game's folder";
    detail::stop(code, line);
}

void out_of_memory() { runtime_error(203); }

void stop_with(int exit_code, const std::string& line) { detail::stop(exit_code, line); }

}  // namespace platform
