// Demos: a game recorded as it is played, as script lines a replay feeds back byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/script.h"
#include "platform/platform.h"

namespace app {

// The game files play reads, in the order a demo's data lines name them: the game's files but the intro's
// (a demo begins at play).
std::vector<std::string_view> play_files();
// Each of those files as the game reads it now (the mod's or the data folder's), as data lines: the line
// numbers are left 0.
std::vector<script_data> digest_play_files();
// Whether the demo names the data it was played with (it has data lines): then it plays with its mod.
inline bool names_its_data(const script_header& header) { return !header.data.empty(); }
// The demo's data lines against the data here: false with "line N: reason" naming the first file that
// differs (and the mod the demo was recorded with).
bool check_demo_data(const script_header& header, const std::vector<script_data>& here, std::string& error);

// A demo must say what it is and have everything a replay needs: false with "line N: reason" when not.
bool check_demo(const script_header& header, int lines, std::string& error);

// Writes a demo while the game runs: the bytes the keyboard decoder took and the joystick readings the game
// took, by frame, as script lines. Keys are named where they have a name, with the script's own idea of a
// held key, so a replay sends the very same bytes.
class demo_recorder {
public:
    // Opens the file; false (with the system's reason) when it cannot be written. The header follows once
    // the level is set up.
    bool open(const std::string& path, std::string& why);
    bool open(const std::string& path) {
        std::string why;
        return open(path, why);
    }
    // mod: the mod played (empty: none); data: the files play reads, as digest_play_files gives them.
    void header(uint32_t seed, uint32_t map, uint8_t joydo, int16_t jcx, int16_t jcy, uint16_t joymaxct,
                const std::string& mod = {}, const std::vector<script_data>& data = {});
    // A byte the decoder took; frame -1 before play, where only the keys held are kept, for play_begins.
    void key_byte(int64_t frame, uint8_t byte);
    // Writes the keys held as play begins.
    void play_begins();
    void stick(int64_t frame, int n, const platform::GamePortStick& s);
    // The end of a frame: its state checksum (written at every check_every frames; the last one at finish),
    // and what the frame wrote goes to the disk, so a demo cut short still holds every frame before.
    void frame_ended(int64_t frame, uint32_t sum);
    // Writes the last check and the frame count and closes the file. False with the reason when the demo
    // could not be written whole, or when no frame was played (the file is then removed).
    bool finish(int64_t frames, std::string& why);
    void finish(int64_t frames) {
        std::string why;
        finish(frames, why);
    }
    bool is_open() const { return file_ != nullptr; }

private:
    void line(int64_t frame, const std::string& what);
    void wrote(int result);
    std::FILE* file_ = nullptr;
    std::string path_;
    bool header_written_ = false;
    int error_ = 0;  // errno of the first write that failed
    int64_t last_frame_ = -1;
    uint32_t last_sum_ = 0;
    bool last_checked_ = false;
    std::vector<platform::KeyCode> held_;
    bool prefix_ = false;  // an E0h waits for the byte after it
    int64_t prefix_frame_ = 0;
    std::array<platform::GamePortStick, 3> sticks_{};  // as the replay will start: nothing connected
};

}  // namespace app
