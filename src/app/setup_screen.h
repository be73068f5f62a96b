// The setup screen: keys, gamepad, sound, display and the mod, set by the player in the game's text console before
// the game starts, and saved in the settings file.
#pragma once

#include <string>
#include <vector>

#include "app/mods.h"
#include "app/options.h"

namespace app {

enum class setup_end { play, quit };

// Runs the setup screen over the file's settings (changed in place when saved) in the open window, with the
// mods found to choose from. The player leaves it with "Save and play", "Save and quit" or "Quit without
// saving".
setup_end run_setup_screen(options& settings, const std::string& path, const std::vector<mod_info>& mods = {});

}  // namespace app
