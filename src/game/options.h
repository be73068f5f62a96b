// The command line: the real game takes none; the rest serve tests, time demos and screenshots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct screenshot_request {
    int64_t frame = 0;
    std::string file;
    bool taken = false;  // written, when the run reached the frame
};

struct options {
    bool help = false;
    bool headless = false;
    bool skip_intro = false;
    std::optional<uint32_t> seed;
    std::string script;
    std::string trace;
    std::optional<int64_t> frames;
    std::vector<screenshot_request> screenshots;
    int fps = 35;
    std::string data_dir;  // empty: the current directory
    bool nosound = false;  // no sound card: the game runs silent
    bool sound_stats = false;  // at the end, how promptly the audio device was fed
};

// Fills out from the arguments; false with a one-line reason when they are not understood.
bool parse_options(int argc, const char* const* argv, options& out, std::string& error);
const char* usage();

}  // namespace game
