// Demos: what the keyboard decoder took, frame by frame, written as script lines and played back byte for
// byte; the header a replay needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/demo.h"
#include "app/script.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<std::pair<int64_t, uint8_t>>;  // frame, byte

Bytes played;
int64_t playing_frame = 0;
void take(uint8_t b) { played.emplace_back(playing_frame, b); }

TEST(Demo, RecordedBytesPlayBackTheSameInTheSameFrames) {
    // Held and repeated keys, a grey arrow with its prefix, keys without a name (F12, grey Enter), the
    // release of a key pressed before the demo began, a lone prefix, and a frame without bytes.
    const Bytes recorded = {
        {0, 0x4D},  {0, 0x39},  {1, 0x4D},  {1, 0xB9},  {2, 0xE0}, {2, 0x48}, {3, 0xE0}, {3, 0x48},
        {3, 0xE0},  {3, 0xC8},  {4, 0x58},  {4, 0xD8},  {5, 0xE0}, {5, 0x1C}, {5, 0xE0}, {5, 0x9C},
        {6, 0x9E},  {8, 0xCD},  {8, 0x19},  {9, 0x99},  {9, 0xE0}, {10, 0x01}, {10, 0x81},
    };
    zm_test::TempDir dir;
    const std::string path = dir / "d.dem";
    app::demo_recorder rec;
    ASSERT_TRUE(rec.open(path));
    rec.header(1234, 0xDEADBEEF, 0, 0, 0, 5000);
    for (auto [frame, byte] : recorded) rec.key_byte(frame, byte);
    const platform::GamePortStick pushed{true, 500, -20, true, false};
    rec.stick(2, 1, {});      // nothing plugged in: as a replay starts, nothing written
    rec.stick(3, 1, pushed);
    rec.stick(4, 1, pushed);  // unchanged: not written again
    rec.stick(7, 1, {});      // pulled out
    rec.finish(11);

    std::string text, error;
    ASSERT_TRUE(platform::read_whole_file(path, text));
    std::vector<app::script_event> events;
    app::script_header header;
    ASSERT_TRUE(app::parse_script(text, events, error, &header)) << error << "\n" << text;
    ASSERT_TRUE(app::check_demo(header, 40, error)) << error;
    EXPECT_EQ(header.version, app::demo_version);
    EXPECT_EQ(header.seed, 1234u);
    EXPECT_EQ(header.map, 0xDEADBEEFu);
    EXPECT_EQ(header.frames, 11);
    EXPECT_FALSE(header.keyrepeat);
    EXPECT_NE(text.find("0 down kp6\n"), std::string::npos) << "named keys stay readable";
    EXPECT_NE(text.find("1 repeat kp6\n"), std::string::npos);
    EXPECT_NE(text.find("2 down up\n"), std::string::npos);
    EXPECT_NE(text.find("3 stick 1 500 -20\n3 button 1 1 down\n"), std::string::npos) << text;
    EXPECT_NE(text.find("7 stick 1 off\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("2 stick"), std::string::npos);
    EXPECT_EQ(text.find("4 stick"), std::string::npos);
    EXPECT_EQ(header.joymaxct, 5000);

    played.clear();
    platform::install_key_decoder(take);
    app::script_player player(std::move(events), header.keyrepeat);
    for (playing_frame = 0; playing_frame <= 10; ++playing_frame) {
        player.start_frame(playing_frame);
        const platform::GamePortStick s = platform::read_game_port(1);
        if (playing_frame >= 3 && playing_frame < 7) {
            EXPECT_TRUE(s.connected && s.x == 500 && s.y == -20 && s.button1 && !s.button2) << playing_frame;
        } else if (playing_frame >= 7) {
            EXPECT_FALSE(s.connected);
        }
    }
    platform::remove_key_decoder();
    platform::release_scripted_game_port();
    EXPECT_EQ(played, recorded);
}

TEST(Demo, KeysHeldWhenPlayBeginsArePressedAtItsStart) {
    // Before play: Right held, ';' (no name) held, Space pressed and let go; the decoder last saw no key.
    zm_test::TempDir dir;
    const std::string path = dir / "held.dem";
    app::demo_recorder rec;
    ASSERT_TRUE(rec.open(path));
    rec.header(1, 2, 0, 0, 0, 5000);
    for (uint8_t b : {0xE0, 0x4D, 0x27, 0x39, 0xB9, 0xFA}) rec.key_byte(-1, b);
    rec.play_begins();
    rec.key_byte(3, 0xE0);
    rec.key_byte(3, 0xCD);  // Right let go in play: a release the demo knows
    rec.frame_ended(3, 0x1234abcd);
    rec.finish(4);
    std::string text, error;
    ASSERT_TRUE(platform::read_whole_file(path, text));
    EXPECT_NE(text.find("\nheld right 0x27\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n3 up right\n3 check 1234abcd\nframes 4\n"), std::string::npos) << text;

    std::vector<app::script_event> events;
    app::script_header header;
    ASSERT_TRUE(app::parse_script("\xEF\xBB\xBF" + text, events, error, &header)) << error;
    played.clear();
    platform::install_key_decoder(take);
    app::script_player player(std::move(events), header.keyrepeat, header.held);
    for (playing_frame = 0; playing_frame <= 3; ++playing_frame) player.start_frame(playing_frame);
    platform::remove_key_decoder();
    const Bytes want = {{0, 0xE0}, {0, 0x4D}, {0, 0x27}, {0, 0xFA}, {3, 0xE0}, {3, 0xCD}};
    EXPECT_EQ(played, want);
}

TEST(Demo, AHeaderThatIsWrongOrMissingNamesItsLine) {
    struct Case {
        const char* text;
        const char* error;  // start of the reason
    } cases[] = {
        {"version 1\nversion 3\n", "line 2: demo version 3 is newer"},
        {"held right rihgt\n", "line 1: unknown key 'rihgt' held"},
        {"5 check 123\n", "line 1: expected FRAME check XXXXXXXX"},
        {"@5 check 12345678\n", "line 1: expected FRAME check XXXXXXXX"},
        {"seed x\n", "line 1: bad seed"},
        {"# c\nmap 123\n", "line 2: bad map checksum"},
        {"frames 0\n", "line 1: bad frame count"},
        {"keyrepeat maybe\n", "line 1: keyrepeat is on or off"},
        {"joystick 1 0 5 5000\n", "line 1: bad joystick line"},
        {"joystick 0 0 0\n", "line 1: expected joystick N JCX JCY JOYMAXCT"},
        {"3 byte 1G\n", "line 1: expected FRAME byte HH"},
        {"3 hold space\n", "line 1: unknown action 'hold'"},
    };
    for (const auto& c : cases) {
        std::vector<app::script_event> events;
        std::string error;
        app::script_header header;
        EXPECT_FALSE(app::parse_script(c.text, events, error, &header)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
    // Parsed, but not enough for a replay.
    struct Missing {
        const char* text;
        const char* error;
    } missing[] = {
        {"0 down right\n", "line 1: not a demo"},
        {"version 1\nmap 00000000\njoystick 0 0 0 5000\nframes 5\n", "line 5: the demo has no seed line"},
        {"version 1\nseed 1\nmap 00000000\njoystick 0 0 0 5000\n0 tap p\n", "line 6: the demo has no 'frames' line"},
    };
    for (const auto& c : missing) {
        std::vector<app::script_event> events;
        std::string error;
        app::script_header header;
        ASSERT_TRUE(app::parse_script(c.text, events, error, &header)) << error;
        const std::string text = c.text;
        EXPECT_FALSE(app::check_demo(header, static_cast<int>(std::count(text.begin(), text.end(), '\n')), error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

}  // namespace
