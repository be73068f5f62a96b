// The data path: where the game's file names resolve.
#include <filesystem>

#include "platform/platform.h"
#include "platform/utf8_path.h"

namespace platform {

namespace {

// Empty means names resolve as given, against the current directory.
std::string data_dir;
std::string mod_folder, mod_called;

// Gives a path only when a mod is set, the name is plain and a regular file exists there. Any
// filesystem error counts as absent. For example, mod folder "m" and "map.gmp" give "m/map.gmp"
// only if that file exists.
std::string in_mod(std::string_view name) {
    if (mod_folder.empty() || !plain_file_name(name)) return {};
    std::string path = mod_folder + "/" + std::string(name);
    std::error_code ec;
    return std::filesystem::is_regular_file(fs_path(path), ec) ? path : std::string();
}

}  // namespace

void set_data_dir(const std::string& dir) { data_dir = dir; }

void set_mod_dir(const std::string& dir, const std::string& name) {
    mod_folder = dir;
    // The name is dropped with an empty dir, so mod_name is never set while no mod is.
    mod_called = dir.empty() ? std::string() : name;
}

const std::string& mod_dir() { return mod_folder; }
const std::string& mod_name() { return mod_called; }

bool plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

std::string data_path(std::string_view name) {
    // The mod's file wins; an empty name or one starting with '/' then passes through unchanged.
    if (std::string path = in_mod(name); !path.empty()) return path;
    if (data_dir.empty() || name.empty() || name.front() == '/') return std::string(name);
    return data_dir + "/" + std::string(name);
}

bool from_mod(std::string_view name) { return !in_mod(name).empty(); }

}  // namespace platform
