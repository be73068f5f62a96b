// Scripted runs: key events by frame fed to the keyboard as the keyboard would send them, and one trace
// line of the game state per frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace game {

enum class key_action { down, up, tap };

struct script_event {
    int64_t frame = 0;
    key_action action = key_action::down;
    platform::KeyCode key;
};

// Reads "FRAME down|up|tap KEY" lines ('#' starts a comment). False with "line N: reason" on a bad line.
bool parse_script(std::string_view text, std::vector<script_event>& events, std::string& error);

// Plays a script into the keyboard. A held key repeats its make code once a frame, as a keyboard's own
// repeat does: only the key pressed last repeats, and its release stops the repeat.
class script_player {
public:
    explicit script_player(std::vector<script_event> events);
    // Sends the bytes of frame F (breaks of last frame's taps, the repeat, then F's events in order) and
    // hands them to the decoder.
    void start_frame(int64_t frame);

private:
    void press(platform::KeyCode key);
    void release(platform::KeyCode key);
    bool held(platform::KeyCode key) const;

    std::vector<script_event> events_;  // sorted by frame, file order kept within a frame
    std::size_t next_ = 0;
    std::vector<platform::KeyCode> held_;
    std::vector<platform::KeyCode> tapped_;  // released at the start of the next frame
    platform::KeyCode repeating_{};
};

// The trace line of a frame: frame=F VX=.. and so on, as the game state stands.
std::string trace_line(int64_t frame);

}  // namespace game
