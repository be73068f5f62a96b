// Run-time errors and warnings: what the game says when something is wrong, in one line each.
#include <cstdio>
#include <filesystem>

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
    if (!what_else.empty()) return name + " in " + folder + " " + std::string(what_else);
    switch (code) {
        case dos::file_not_found: return name + " not found in " + folder;
        case dos::path_not_found: return name + " not found: there is no folder " + folder;
        case dos::access_denied: return name + " in " + folder + " cannot be read (access denied)";
        case dos::disk_read_error: return name + " in " + folder + " is cut short";
        case dos::file_not_open: return name + " in " + folder + " could not be opened";
        default:
            return name + " in " + folder + " is damaged (code " + std::to_string(code) + ")";
    }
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
