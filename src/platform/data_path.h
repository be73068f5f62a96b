// The data path: where the game's file names resolve.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The game reads its files from the current directory; set_data_dir changes where names resolve.
void set_data_dir(const std::string& dir);
// A mod: a folder whose files are read instead of the game's own of the same name; the rest still come from
// the data folder. An empty dir plays the game's own data. The name is the mod's, as messages give it.
void set_mod_dir(const std::string& dir, const std::string& name);
const std::string& mod_dir();
const std::string& mod_name();
// Whether a game file's name is a plain one (no folder in it, not "." or ".."): only these are looked up
// in a mod, so no name leaves the mod's folder.
bool plain_file_name(std::string_view name);
// The file the game reads under this name: the mod's when it has it, else the data folder's.
std::string data_path(std::string_view name);
// Whether that file is the mod's.
bool from_mod(std::string_view name);

}  // namespace platform
