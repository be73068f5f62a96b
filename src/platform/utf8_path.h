// The game's names are UTF-8 in every home. std::filesystem reads a narrow name in the system's code page on
// Windows (MinGW's byte by byte), so names go into and come out of it through char8_t.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path fs_path(std::string_view utf8);
std::string utf8_name(const std::filesystem::path& path);

}  // namespace platform
