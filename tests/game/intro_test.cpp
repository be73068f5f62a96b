// Before play, on the headless clock: the two text screens and their key waits, the joystick question and
// calibration, the title sequence, a closed window at every wait, and a damaged title animation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dsound/dsound.h"
#include "flics/flics.h"
#include "game/frame.h"
#include "game/intro.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/renderers.h"
#include "app/script.h"
#include "game/setup.h"
#include "game/sounds.h"
#include "game/state.h"
#include "joystick/joystick.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "test_support.h"
#include "vgakern/vgakern.h"

namespace {

using namespace game;
using namespace app;

// Row r of the text console, without its trailing blanks.
std::string row(int r) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(platform::console_cells()[r * 80 + c] & 0xFF);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::vector<std::string> rows(int count) {
    std::vector<std::string> out;
    for (int r = 0; r < count; ++r) out.push_back(row(r));
    return out;
}

class Intro : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        clear_objects();
        mode_before = platform::video_mode();
        skip_intro = false;
        joystick::JOYMAXCT = 5000;
        platform::script_game_port(1, {});
        platform::script_game_port(2, {});
        platform::console_clear();
        keyboard::init_keyboard();
    }
    void TearDown() override {
        platform::set_poll_hook(nullptr);
        platform::release_scripted_game_port();
        platform::run_exit_chain();
        skip_intro = true;
        MYMORPH.reset();
        MYCYCLE.reset();
        clear_objects();
        reset_state();
        platform::set_data_dir("");
        platform::set_voice_device(platform::VoiceDevice::automatic);
    }
    // Plays a script of timed events (times from now); `watch` runs at every poll with the time from now.
    void drive(const std::string& text, std::function<void(uint64_t)> watch = {}) {
        std::vector<script_event> events;
        std::string error;
        ASSERT_TRUE(parse_script(text, events, error)) << error;
        script = std::make_unique<script_player>(std::move(events));
        const uint64_t base = platform::milliseconds();
        platform::set_poll_hook([this, base, watch] {
            const uint64_t t = platform::milliseconds() - base;
            // A wait that never ends stops the test instead of hanging it (a minute of the virtual clock).
            if (t > 60000) platform::runtime_error(99);
            script->at_poll(t);
            if (watch) watch(t);
        });
    }
    void expect_display_given_back() const {
        EXPECT_EQ(vgakern::PAGES[2], nullptr);
        EXPECT_EQ(vgakern::PAGES[3], nullptr);
        EXPECT_EQ(platform::video_mode(), mode_before);
        EXPECT_TRUE(keyboard::CLEARED);
    }
    std::unique_ptr<script_player> script;
    uint8_t mode_before = 0;
};

const std::vector<std::string> screen1 = {
    "Orvello presents:",
    "",
    "Z-MARLO v1.5 (unfinished, always will be)",
    "",
    "This is a quick-and-dirty example of various effects PC's can do.",
    " This \"puppy\", is going to be slow on lower-end PC's because I'm",
    "pushing the computer to the limits.  Transparent tile maps and wavering",
    "backgrounds will slow things down. You'll need at least 600k of",
    "free ram.  VGA display, and EMS memory for sound (For sound you also",
    "need a Sound Blaster compatible card).  A 16mhz machine or faster is",
    "recommended. (16mhz might be too slow for your liking)",
    " Use the \"D\" key during play to remove details for faster play.",
    "",
    "Press a key.",
    "",
};

const std::vector<std::string> screen2 = {
    "",
    "Controls :",
    " Joystick       -   (If available) Move Dude",
    "   button 1     -   Fire shots",
    " Arrows         -   Move Dude",
    "                    up    = jump, up elevators",
    "                    down  = down elevators",
    "                    right = take a guess",
    "                    left  = -(right)",
    " SPACE          -   Fire shots",
    "   D            -   Toggle detail level, (fast/slow)",
    "   P            -   Pause screen",
    "   A            -   Add a nake",
    "   S            -   Add a simmer",
    "  -/+           -   Adjust brightness",
    "  ESC           -   Quit",
    "",
    "Press a key.",
    "",
};

TEST_F(Intro, TextScreensWaitForACharacterKey) {
    std::vector<std::string> first, second;
    // Escape and shift do not end the first wait; F1 does, the keypad's 5 ends the second.
    drive("@10 tap esc\n@20 tap lshift\n@30 down f1\n@35 up f1\n@40 tap kp5\n", [&](uint64_t t) {
        if (t >= 25 && first.empty()) first = rows(15);
        if (t >= 38 && second.empty()) second = rows(19);
    });
    intro_screens();
    EXPECT_EQ(first, screen1);
    EXPECT_EQ(second, screen2);
    EXPECT_EQ(keyboard::CH, 1);  // the key was let go before the wait ended
}

TEST_F(Intro, APadButtonEndsATextScreenOnePressAtATime) {
    std::vector<std::string> held, second;
    uint64_t ended = 0;
    // Button 1 of stick 1 ends the first screen once let go, as a key does, and does not end the second too;
    // button 2 of stick 2 ends that one.
    drive("@10 button 1 1 down\n@30 button 1 1 up\n@40 button 2 2 down\n@45 button 2 2 up\n", [&](uint64_t t) {
        if (t >= 25 && held.empty()) held = rows(15);
        if (t >= 35 && second.empty()) second = rows(19);
        ended = t;
    });
    intro_screens();
    EXPECT_EQ(held, screen1);
    EXPECT_EQ(second, screen2);
    EXPECT_GE(ended, 45u);  // the second screen ended with the press at 40, once it was let go
}

TEST_F(Intro, JoystickQuestionAndCalibration) {
    struct Case {
        const char* what;
        std::string script;
        uint8_t joydo;
        int16_t jcx, jcy;
        std::vector<std::string> text;  // the console from the question on
    };
    const std::string corners = "@30 stick S 32767 32767\n@31 button S 1 down\n@35 button S 1 up\n"
                                "@40 stick S -32768 -32768\n@41 button S 2 down\n@45 button S 2 up\n";
    const std::string calibrate = "@20 tap y\n" + corners;
    auto on = [](std::string text, char stick) {
        for (auto& c : text) if (c == 'S') c = stick;
        return text;
    };
    const Case cases[] = {
        {"no stick", "", 0, 0, 0, {""}},
        {"declined", "@0 stick 1 0 0\n@10 tap a\n@20 tap n\n", 0, 0, 0, {"Use Joystick? (Y/N)", ""}},
        {"stick 1", "@0 stick 1 0 0\n" + on(calibrate, '1'), 1, 1666, 1666,
         {"Use Joystick? (Y/N)", "Move joystick 1 to bottom-right and press button 1",
          "Move joystick 1 to top-left position and press button 2", ""}},
        {"only stick 2", "@0 stick 2 0 0\n" + on(calibrate, '2'), 2, 1666, 1666,
         {"Use Joystick? (Y/N)", "Move joystick 2 to bottom-right and press button 1",
          "Move joystick 2 to top-left position and press button 2", ""}},
        {"button 1 answers", "@0 stick 1 0 0\n@20 button 1 1 down\n@25 button 1 1 up\n" + on(corners, '1'),
         1, 1666, 1666,
         {"Use Joystick? (Y/N)", "Move joystick 1 to bottom-right and press button 1",
          "Move joystick 1 to top-left position and press button 2", ""}},
        // The answer's press, still held when the stick reaches the corner, is not the calibration's.
        {"answer held", "@0 stick 1 0 0\n@20 button 1 1 down\n@30 stick 1 32767 32767\n@33 button 1 1 up\n"
                        "@34 button 1 1 down\n@35 button 1 1 up\n@40 stick 1 -32768 -32768\n@41 button 1 2 down\n",
         1, 1666, 1666,
         {"Use Joystick? (Y/N)", "Move joystick 1 to bottom-right and press button 1",
          "Move joystick 1 to top-left position and press button 2", ""}},
        {"range under 3", "@0 stick 1 0 0\n@20 tap y\n@30 stick 1 40 40\n@31 button 1 1 down\n@35 button 1 1 up\n"
                          "@40 stick 1 0 0\n@41 button 1 2 down\n", 1, 1, 1,
         {"Use Joystick? (Y/N)", "Move joystick 1 to bottom-right and press button 1",
          "Move joystick 1 to top-left position and press button 2", ""}},
    };
    for (const Case& c : cases) {
        platform::console_clear();
        platform::console_write("Press a key.");
        reset_state();
        keyboard::CH = 1;  // as the key wait before leaves it
        platform::script_game_port(1, {});
        platform::script_game_port(2, {});
        drive(c.script);
        platform::poll();  // a stick plugged in at the start is there when the question is asked
        SEARCHJOYSTICK();
        EXPECT_EQ(JOYDO, c.joydo) << c.what;
        if (c.joydo) {
            EXPECT_EQ(JCX, c.jcx) << c.what;
            EXPECT_EQ(JCY, c.jcy) << c.what;
        }
        std::vector<std::string> text = rows(static_cast<int>(c.text.size()) + 1);
        EXPECT_EQ(text[0], "Press a key.") << c.what;
        text.erase(text.begin());
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST_F(Intro, TheWholeStartWithAGamepadThenWalkingRight) {
    platform::set_data_dir(ZM_DATA_DIR);
    platform::set_voice_device(platform::VoiceDevice::none);
    // From 100 ms on: the joystick's calibration at start takes up to one tick of the clock.
    drive("@100 stick 1 0 0\n@110 tap space\n@120 tap space\n@130 tap y\n@140 stick 1 32767 32767\n"
          "@141 button 1 1 down\n@145 button 1 1 up\n@150 stick 1 -32768 -32768\n@151 button 1 2 down\n"
          "@155 button 1 2 up\n@160 stick 1 0 0\n");
    init_modules();
    SETUP();
    // No sound card here: the message continues the prompt's line, the question comes after an empty one.
    EXPECT_EQ(row(17), "Press a key.Sound card not found");
    EXPECT_EQ(row(18), "");
    EXPECT_EQ(row(19), "Use Joystick? (Y/N)");
    EXPECT_EQ(JOYDO, 1);
    EXPECT_EQ(JCX, 1666);
    // The title animation played once and stopped on its last picture; then the dashboard faded in.
    EXPECT_EQ(flics::FRAMESDID, flics::CRNTHDR.FRAMES - 1);
    EXPECT_GT(flics::CRNTHDR.FRAMES, 2);
    EXPECT_EQ(platform::video_mode(), platform::mode_13h);
    EXPECT_EQ(vgakern::ZDC[100].RED, DAC[100].RED);
    SETPARMS();

    // The pad's stick held against its stop, as at the calibration: still right; button 1 fires.
    platform::script_game_port(1, {true, 32767, 0, true, false});
    SETIPKEYS();
    for (int d = 1; d <= 9; ++d) EXPECT_EQ(IP[d], d == 6) << d;
    EXPECT_TRUE(FIREW);
    platform::script_game_port(1, {true, -32768, -32768, false, false});
    SETIPKEYS();
    for (int d = 1; d <= 9; ++d) EXPECT_EQ(IP[d], d == 7) << d;
    EXPECT_FALSE(FIREW);
}

TEST_F(Intro, WithASoundCardTheQuestionFollowsThePrompt) {
    platform::set_data_dir(ZM_DATA_DIR);
    drive("@100 stick 2 0 0\n@110 tap space\n@120 tap space\n@130 tap n\n");
    init_modules();
    SETUP();
    EXPECT_TRUE(dsound::SCARDHERE);
    EXPECT_EQ(row(17), "Press a key.");
    EXPECT_EQ(row(18), "Use Joystick? (Y/N)");
    EXPECT_EQ(JOYDO, 0);
}

TEST_F(Intro, ClosingTheWindowAtAnyWaitEndsWithCode0) {
    const char* keys = "@110 tap space\n@120 tap space\n@130 tap y\n@140 stick 1 32767 32767\n@141 button 1 1 down\n"
                       "@150 button 1 1 up\n@160 button 1 2 down\n@100 stick 1 0 0\n";
    struct Case {
        const char* wait;
        int at;  // ms
    };
    const Case cases[] = {{"first screen", 105}, {"second screen", 115}, {"question", 125},
                          {"calibration", 145},  {"title fade", 1000},   {"animation", 4000}};
    for (const Case& c : cases) {
        SetUp();
        platform::set_data_dir(ZM_DATA_DIR);
        drive(std::string(keys) + "@" + std::to_string(c.at) + " quit\n");
        try {
            init_modules();
            SETUP();
            ADD_FAILURE() << c.wait << ": the start went on";
        } catch (const platform::Halted& h) {
            EXPECT_EQ(h.exit_code, 0) << c.wait;
        }
        expect_display_given_back();
        TearDown();
    }
}

TEST_F(Intro, AnAnimationCutShortStopsWith100AfterTheDisplayIsBack) {
    zm_test::TempDir data;
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(ZM_DATA_DIR) / "zmrlo.pcx", data.path / "zmrlo.pcx");
    std::ifstream in(fs::path(ZM_DATA_DIR) / "zmrlo.fls", std::ios::binary);
    std::vector<uint8_t> fls((std::istreambuf_iterator<char>(in)), {});
    fls.resize(fls.size() / 2);
    data.write("zmrlo.fls", fls);
    platform::set_data_dir(data.path.string());
    drive("@110 tap space\n@120 tap space\n");
    try {
        init_modules();
        SETUP();
        ADD_FAILURE() << "the start went on past a broken animation";
    } catch (const platform::Halted& h) {
        EXPECT_EQ(h.exit_code, 100);
    }
    expect_display_given_back();
}

}  // namespace

namespace {

TEST(ScriptBeforePlay, TimedStickButtonAndQuitLines) {
    std::vector<app::script_event> events;
    std::string error;
    ASSERT_TRUE(app::parse_script("@250 tap y\n3 stick 2 -32768 32767\n@5 stick 1 off\n"
                                   "4 button 1 2 down\n@9 quit\n2 down a\n",
                                   events, error))
        << error;
    ASSERT_EQ(events.size(), 6u);
    // Frame events first in frame order, then the timed ones in time order.
    EXPECT_EQ(events[0].action, app::key_action::down);
    EXPECT_EQ(events[1].action, app::key_action::stick);
    EXPECT_EQ(events[1].stick, 2);
    EXPECT_EQ(events[1].x, -32768);
    EXPECT_EQ(events[1].y, 32767);
    EXPECT_EQ(events[2].action, app::key_action::button_down);
    EXPECT_EQ(events[2].button, 2);
    EXPECT_TRUE(events[3].timed);
    EXPECT_EQ(events[3].action, app::key_action::unplug);
    EXPECT_EQ(events[4].action, app::key_action::quit);
    EXPECT_EQ(events[5].frame, 250);
    const char* bad[] = {"@x tap a\n",      "@-1 tap a\n",          "1 stick 3 0 0\n",     "1 stick 1 0\n",
                         "1 stick 1 0 40000\n", "1 button 1 3 down\n", "1 button 1 1 held\n", "1 quit now\n", "@\n"};
    for (const char* text : bad) {
        EXPECT_FALSE(app::parse_script(text, events, error)) << text;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
    }
}

}  // namespace

namespace {

std::vector<uint8_t> decoded;
void record_byte(uint8_t b) { decoded.push_back(b); }

TEST(KeyBytes, APressAndItsReleaseInOnePollReachTheDecoderAtTwoPolls) {
    platform::install_key_decoder(record_byte);
    decoded.clear();
    // A quick tap: the release waits for the next poll, so a key wait sees the character.
    for (uint8_t b : {0x39, 0xB9, 0x1E}) platform::feed_key_byte(b);
    platform::poll();
    EXPECT_EQ(decoded, (std::vector<uint8_t>{0x39}));
    platform::poll();
    EXPECT_EQ(decoded, (std::vector<uint8_t>{0x39, 0xB9, 0x1E}));
    // A held key's repeats, and a press without its release, all go at once.
    decoded.clear();
    for (uint8_t b : {0x1E, 0x1E, 0xE0, 0x4D, 0x1E}) platform::feed_key_byte(b);
    platform::poll();
    EXPECT_EQ(decoded, (std::vector<uint8_t>{0x1E, 0x1E, 0xE0, 0x4D, 0x1E}));
    platform::install_key_decoder(keyboard::NEWKEYPROC);
}

}  // namespace
