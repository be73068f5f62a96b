// The data path: where the game's file names resolve.
#include "platform/platform.h"

namespace platform {

namespace {

std::string data_dir;

}  // namespace

void set_data_dir(const std::string& dir) { data_dir = dir; }

std::string data_path(std::string_view name) {
    if (data_dir.empty() || name.empty() || name.front() == '/') return std::string(name);
    return data_dir + "/" + std::string(name);
}

}  // namespace platform
