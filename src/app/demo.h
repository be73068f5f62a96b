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

// A demo must say what it is and have everything a replay needs: false with "line N: reason" when not.
bool check_demo(const script_header& header, int lines, std::string& error);

// Writes a demo while the game runs: the bytes the keyboard decoder took and the joystick readings the game
// took, by frame, as script lines. Keys are named where they have a name, with the script's own idea of a
// held key, so a replay sends the very same bytes.
class demo_recorder {
public:
    // Opens the file; false when it cannot be written. The header follows once the level is set up.
    bool open(const std::string& path);
    void header(uint32_t seed, uint32_t map, uint8_t joydo, int16_t jcx, int16_t jcy, uint16_t joymaxct);
    void key_byte(int64_t frame, uint8_t byte);
    void stick(int64_t frame, int n, const platform::GamePortStick& s);
    // Writes the frame count and closes the file.
    void finish(int64_t frames);
    bool is_open() const { return file_ != nullptr; }

private:
    void line(int64_t frame, const std::string& what);
    std::FILE* file_ = nullptr;
    std::vector<platform::KeyCode> held_;
    bool prefix_ = false;  // an E0h waits for the byte after it
    int64_t prefix_frame_ = 0;
    std::array<platform::GamePortStick, 3> sticks_{};  // as the replay will start: nothing connected
};

}  // namespace app
