// The data path: where the game's file names resolve.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The game reads its files from the current directory; set_data_dir changes where names resolve.
void set_data_dir(const std::string& dir);
std::string data_path(std::string_view name);

}  // namespace platform
