// Scripted runs: key events fed to the keyboard as the keyboard would send them, the game port's sticks,
// a closed window, and one trace line of the game state per frame. An event happens at the start of a play
// frame, or at a time on the game's clock (virtual when headless), which also reaches the waits before play.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace game {

enum class key_action { down, up, tap, stick, unplug, button_down, button_up, quit };

struct script_event {
    int64_t frame = 0;      // the play frame, or the time in milliseconds when timed
    bool timed = false;
    key_action action = key_action::down;
    platform::KeyCode key;  // down, up, tap
    int stick = 0;          // stick, unplug, button_down, button_up: 1 or 2
    int16_t x = 0, y = 0;   // stick
    int button = 0;         // button_down, button_up: 1 or 2
};

// Reads one event a line ('#' starts a comment), WHEN being a frame number or @MILLISECONDS:
//   WHEN down|up|tap KEY      WHEN stick N X Y      WHEN stick N off
//   WHEN button N B down|up   WHEN quit
// False with "line N: reason" on a bad line.
bool parse_script(std::string_view text, std::vector<script_event>& events, std::string& error);

// Plays a script into the keyboard. A held key repeats its make code once a frame, as a keyboard's own
// repeat does: only the key pressed last repeats, and its release stops the repeat.
class script_player {
public:
    explicit script_player(std::vector<script_event> events);
    // Sends the bytes of frame F (breaks of last frame's taps, the repeat, then F's events in order) and
    // hands them to the decoder.
    void start_frame(int64_t frame);
    // At every poll: the timed events whose time has come (a timed tap is released at the next poll).
    void at_poll(uint64_t milliseconds);

private:
    void apply(const script_event& e, std::vector<platform::KeyCode>& taps);
    void press(platform::KeyCode key);
    void release(platform::KeyCode key);
    bool held(platform::KeyCode key) const;

    std::vector<script_event> events_;  // sorted by frame, file order kept within a frame
    std::size_t next_ = 0;
    std::vector<script_event> timed_;   // sorted by time
    std::size_t next_timed_ = 0;
    std::vector<platform::KeyCode> timed_taps_;
    std::array<platform::GamePortStick, 3> sticks_{};
    std::vector<platform::KeyCode> held_;
    std::vector<platform::KeyCode> tapped_;  // released at the start of the next frame
    platform::KeyCode repeating_{};
};

// The trace line of a frame: frame=F VX=.. and so on, as the game state stands.
std::string trace_line(int64_t frame);

}  // namespace game
