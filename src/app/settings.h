// The player's settings file: full screen, window size, frames a second, sound, scaling, volume, keys and
// the gamepad's buttons, kept in zmarlo/zmarlo.conf under the home's settings folder (platform::settings_home:
// $XDG_CONFIG_HOME or ~/.config on Linux, %APPDATA% on Windows, the browser's storage in a page). Read and
// written only when the game runs in a window, so headless runs stay the same everywhere. Command-line
// options win over it.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"

namespace app {

// The file's place; empty when the home has no settings folder (platform::no_settings_home says why).
std::string settings_path();

// Applies the file's settings to opts. A missing file changes nothing and says nothing; an unreadable one
// gives one warning; each bad line gives one warning naming the file and line, and its setting keeps the
// default. Warnings are appended, one line each. Returns false when there was no file to read.
bool load_settings(const std::string& path, options& opts, std::vector<std::string>& warnings);
// Reads settings from text (the file's contents); name is used in the warnings.
void parse_settings(const std::string& text, const std::string& name, options& opts,
                    std::vector<std::string>& warnings);

// Writes the settings in opts into the file: the lines of settings it has get their new values, comments,
// unknown lines and the order stay, and settings it lacks are added at its end when not the defaults. Its
// byte-order mark and line ends stay (added lines take its line end). A missing file starts from the
// defaults with their comments, in the home's line ends. Through a link, the file it names is written.
// False, with the system's reason, when it cannot; the old file stays whole.
bool save_settings(const std::string& path, const options& opts, std::string& error);
// The same on text: the file's new contents.
std::string updated_settings(const std::string& text, const options& opts);
// An action's keys as the file writes them ("Space, Left Ctrl", "none").
std::string keys_text(const platform::ActionKeys& keys);

// Writes the defaults with comments, making the folder; false (with the reason) when it cannot.
bool write_default_settings(const std::string& path, std::string& error);

}  // namespace app
