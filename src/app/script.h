// Scripted runs: key events fed to the keyboard as the keyboard would send them, the game port's sticks
// and a closed window. An event happens at the start of a play
// frame, or at a time on the game's clock (virtual when headless), which also reaches the waits before play.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace app {

// repeat: the keyboard repeats a held key's make code; byte: one raw keyboard byte (a key without a name).
// check: the state's checksum at the end of the frame, as the recording had it (demos).
enum class key_action : uint8_t { down, up, tap, repeat, byte, stick, unplug, button_down, button_up, quit, check };

// Laid out small: a long demo is millions of these.
struct script_event {
    int64_t frame = 0;      // the play frame, or the time in milliseconds when timed
    uint32_t sum = 0;       // check
    int16_t x = 0, y = 0;   // stick
    platform::KeyCode key;  // down, up, tap, repeat
    uint8_t byte = 0;       // byte
    key_action action = key_action::down;
    int8_t stick = 0;       // stick, unplug, button_down, button_up: 1 or 2
    int8_t button = 0;      // button_down, button_up: 1 or 2
    bool timed = false;
};

// A check line of a demo, and where it stands in the file.
struct script_check {
    int64_t frame = 0;
    uint32_t sum = 0;
    int line = 0;
};

// The lines of a script that are not events; a demo has them all.
//   version 1               a demo of this format (a newer version is refused)
//   seed N                  the random generator's state when the level is set up
//   map XXXXXXXX            CRC-32 of zmarlo.gmp, in hex
//   joystick N JCX JCY MAX  the stick in use (0: none), its calibration, and JOYMAXCT
//   keyrepeat off           the script says every repeated make code itself
//   held KEY...             keys down when play begins: pressed at the start of frame 0 (a key without a
//                           name as 0xHH, its make code)
//   frames N                how many frames the run lasts
//   mod NAME                the mod it was played with (none: the game's own data); %XX stands for a byte
//                           that cannot stand in a word (a space, '#', '%', a control byte)
//   data FILE XXXXXXXX      CRC-32 of a game file play reads, in hex; "missing" when it was not there
// A demo that has data lines names all the data it was played with; one without them (older) names none.
struct script_data {
    std::string file;
    std::optional<uint32_t> crc;  // none: the file was missing
    int line = 0;
};
struct script_header {
    int version = 0;
    int map_line = 0;
    std::optional<uint32_t> seed;
    std::optional<uint32_t> map;
    std::optional<int64_t> frames;
    int frames_line = 0;
    int after_end_line = 0;        // the first event or check after the frames line
    int64_t last_frame = -1;       // the latest frame an event names (not a time), and its line
    int last_frame_line = 0;
    std::vector<script_check> checks;  // in file order
    int lines = 0;                     // lines read, whatever ends them (LF, CRLF or CR)
    bool keyrepeat = true;
    bool joystick_set = false;
    uint8_t joydo = 0;
    int16_t jcx = 0, jcy = 0;
    uint16_t joymaxct = 0;
    std::vector<platform::KeyCode> held;
    std::string mod;  // empty: the game's own data
    int mod_line = 0;
    std::vector<script_data> data;  // in file order
};
// 2: keys held when play began, and checks of the game's state. Version 1 demos still play.
constexpr int demo_version = 2;
// A recording checks the state at every frame that is a multiple of this, and at its last frame.
constexpr int64_t check_every = 256;
// More frames than any demo is played for (a year and more at 35 frames a second).
constexpr int64_t most_demo_frames = INT32_MAX;

// Reads one event a line ('#' starts a comment), WHEN being a frame number or @MILLISECONDS:
//   WHEN down|up|tap|repeat KEY   WHEN byte HH        WHEN stick N X Y      WHEN stick N off
//   WHEN button N B down|up       WHEN quit           FRAME check XXXXXXXX
// and the header lines above; a UTF-8 byte-order mark before the first line is passed over, and lines end
// with LF, CRLF or CR alike. Check lines go to the header's checks, not to the events. False with
// "line N: reason" on a bad line, and on a second line for a header word (data: for one file).
bool parse_script(std::string_view text, std::vector<script_event>& events, std::string& error,
                  script_header* header = nullptr);
// A word for a header line (a mod's name): a space, '#', '%' and control bytes as %XX.
std::string escaped_word(std::string_view text);
// The name of a key in scripts; empty when it has none.
std::string key_name(platform::KeyCode key);

// Plays a script into the keyboard. A held key repeats its make code once a frame, as a keyboard's own
// repeat does: only the key pressed last repeats, and its release stops the repeat.
class script_player {
public:
    // held: the keys down when play begins (the header's), pressed at the start of frame 0.
    explicit script_player(std::vector<script_event> events, bool keyrepeat = true,
                           std::vector<platform::KeyCode> held = {});
    // Sends the bytes of frame F (breaks of last frame's taps, the repeat, then F's events in order) and
    // hands them to the decoder.
    void start_frame(int64_t frame);
    // At every poll: the timed events whose time has come (a timed tap is released at the next poll).
    void at_poll(uint64_t milliseconds);
    // Something still to come to a wait before play: a timed event (a tap's release included), or the
    // keyboard's acknowledge at the start of play (below). Frame events reach no such wait.
    bool gives_more() const;
    // The game is about to wait for its first play frame: a key the script holds from before (its release
    // being a frame event) is no reason to wait for ever.
    void play_starts() { play_starting_ = true; }

private:
    bool acknowledges() const;  // the acknowledge byte is due at this poll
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
    bool keyrepeat_ = true;
    std::vector<platform::KeyCode> held_at_start_;
    bool play_starting_ = false;
    bool began_ = false;
};

}  // namespace app
