// Mods: folders of the players' own game files, read instead of the game's own of the same names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// The names of the game's data files, the only files a mod can replace.
const std::vector<std::string_view>& game_files();

struct mod_info {
    std::string name;    // the folder's name: what --mod and the settings file call it
    std::string folder;  // where it is
    std::string title, author, description;  // from its mod.conf; empty when it does not say
    std::vector<std::string> files;          // the game's files it replaces, in game_files' order
};

// Where mods are looked for, in order: mods/ in the game's data folder (data_dir; empty: the current
// folder), mods beside the program where the home has them, the player's own mods under the data home.
std::vector<std::string> mod_places(const std::string& data_dir);
// The mods in those folders: each folder's subfolders holding a game file, by name; of two mods of one
// name, the one found first.
std::vector<mod_info> find_mods(const std::vector<std::string>& places);
// Reads the mod in folder: false when it holds none of the game's files.
bool read_mod(const std::string& folder, mod_info& mod);
// Reads a mod's mod.conf text (NAME = VALUE lines: title, author, description) into mod.
void parse_mod_conf(std::string_view text, mod_info& mod);

// The mod asked for with --mod or the settings: a name among those found, or a folder's path (it has a / or
// a \, or names a folder that exists). False, with the message, when there is none such.
bool find_mod(const std::string& asked, const std::vector<std::string>& places, mod_info& mod,
              std::string& error);
// A mod's line for --list-mods: NAME, folder, title, author, the files it replaces (comma-separated), tab
// between them.
std::string mod_line(const mod_info& mod);

}  // namespace app
