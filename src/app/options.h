// The command line: the real game takes none; the rest serve tests, time demos and screenshots.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace app {

struct screenshot_request {
    int64_t frame = 0;
    std::string file;
    bool taken = false;  // written, when the run reached the frame
};

struct options {
    bool help = false;
    bool version = false;  // print the version line and end
    bool headless = false;
    bool skip_intro = false;
    std::optional<uint32_t> seed;
    std::string script;
    std::string trace;
    std::string record;    // write a demo of this run
    std::string playdemo;  // replay a demo
    bool timedemo = false; // replay it unpaced and say how fast it ran
    std::optional<int64_t> frames;
    std::vector<screenshot_request> screenshots;
    int fps = 35;
    std::string data_dir;  // empty: the current directory
    bool nosound = false;  // no sound card: the game runs silent
    bool sound_stats = false;  // at the end, how promptly the audio device was fed
    bool fullscreen = false;
    int window_w = 0, window_h = 0;  // 0: the platform's choice
    platform::ScaleMode scaling = platform::ScaleMode::sharp;
    bool setup = false;  // the setup screen first
    std::string mod;        // the mod played, by name or folder; empty: none
    bool list_mods = false; // print the mods found and end
    // The player's keys, pad and volume: from the settings file only.
    platform::Bindings keys = platform::default_bindings();
    platform::PadSettings pad;
    int volume = 100;
};

// What the command line gave, read once and laid over any base: the defaults, the settings file's, the
// settings as the setup screen left them. Its options apply in the order they were given.
class command_line {
public:
    // False with a one-line reason when the arguments are not understood.
    bool read(int argc, const char* const* argv, std::string& error);
    options over(const options& base) const;

private:
    std::vector<std::function<void(options&)>> given_;
};

// Fills out from the arguments over base; false with a one-line reason when they are not understood.
bool parse_options(int argc, const char* const* argv, options& out, std::string& error,
                   const options& base = {});
const char* usage();
// The program's name, version and the home it was built for: "zmarlo 1.0.0 (Linux)".
std::string version_line();

// Where the game files are: the folder asked for with --data; else the current folder when it holds them;
// else the installed data folder (installed_from_exe, relative to the program's folder exe_dir) when that
// holds them; else the current folder, where the missing map then stops the game. Empty means the current
// folder.
std::string choose_data_dir(const std::string& asked, const std::string& exe_dir,
                            const std::string& installed_from_exe);
// The DOS error number (2, 3) when the chosen folder has no map, which the game cannot start without; else 0.
int map_missing();
// Where the map was looked for when no folder was asked for, as one phrase.
std::string no_data_found(const std::string& exe_dir, const std::string& installed_from_exe);
// The folder of the running program; empty when it cannot be told.
std::string program_dir();

// Two of the files a run reads or writes (script or demo, trace, demo recorded, screenshots) are one file:
// false with the reason. A file written over another the run uses would lose one of them.
bool distinct_files(const options& opts, std::string& error);

// Outside text as a message shows it: in quotes, bytes other than printable ASCII as \xHH, and cut after
// `most` characters with "...".
std::string echoed(std::string_view text, std::size_t most = 60);

}  // namespace app
