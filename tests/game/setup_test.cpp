// Start and end of the game: what the set-up leaves in place, and what the exit chain gives back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dsound/dsound.h"
#include "game/frame.h"
#include "game/objects.h"
#include "game/renderers.h"
#include "game/screen.h"
#include "game/setup.h"
#include "game/sounds.h"
#include "game/state.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "test_support.h"
#include "vgakern/vgakern.h"

namespace {

using namespace game;

class StartAndEnd : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        clear_objects();
        mode_before = platform::video_mode();
    }
    void TearDown() override {
        frame_hooks = {};
        MYMORPH.reset();
        MYCYCLE.reset();
        clear_objects();
        reset_state();
        platform::set_data_dir("");
    }
    // Everything the exit chain must have given back, whichever way the program ended.
    void expect_all_given_back() const {
        for (const auto& sound : SOUNDS) EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(vgakern::PAGES[2], nullptr);
        EXPECT_EQ(vgakern::PAGES[3], nullptr);
        EXPECT_EQ(platform::video_mode(), mode_before);
        EXPECT_TRUE(keyboard::CLEARED);
    }
    uint8_t mode_before = 0;
};

TEST_F(StartAndEnd, EscapeAtTheFirstFrameGivesEverythingBack) {
    platform::set_data_dir(ZM_DATA_DIR);
    // The palette file is read for 255 entries: the last one keeps what it held.
    DAC[255] = {1, 2, 3};
    init_modules();
    SETUP();
    SETPARMS();
    EXPECT_EQ(DAC[255].RED, 1);
    EXPECT_EQ(DAC[255].GREEN, 2);
    EXPECT_EQ(DAC[255].BLUE, 3);
    EXPECT_EQ(vgakern::ZDC[100].RED, DAC[100].RED);  // faded in to the game palette
    for (const auto& sound : SOUNDS) EXPECT_NE(sound, nullptr);
    EXPECT_EQ(platform::video_mode(), platform::mode_13h);
    EXPECT_EQ(object_count(), 35);

    PRINTSCORE();
    int frames = 0;
    frame_hooks.begin = [&] {
        ++frames;
        keyboard::NEWKEYPROC(0x01);  // escape, pressed once the frame loop runs
    };
    GETKEY();
    EXPECT_EQ(frames, 1);
    try {
        platform::halt(0);
    } catch (const platform::Halted& h) {
        EXPECT_EQ(h.exit_code, 0);
    }
    expect_all_given_back();
    keyboard::NEWKEYPROC(0x81);
}

// The card at exit: the voice that sounds when the game ends stops, and only then does the device close;
// without a card the same chain runs and calls nothing.
TEST_F(StartAndEnd, EndingWhileASoundPlaysStopsItBeforeTheCardCloses) {
    platform::set_data_dir(ZM_DATA_DIR);
    for (const bool card : {true, false}) {
        SCOPED_TRACE(card ? "with a card" : "without a card");
        platform::ems_reset();
        platform::set_voice_device(card ? platform::VoiceDevice::automatic : platform::VoiceDevice::none);
        platform::console_clear();
        init_modules();
        SETUP();
        SETPARMS();
        EXPECT_EQ(dsound::SCARDHERE, card);
        std::string console;
        for (int i = 0; i < 80 * 25; ++i) console += static_cast<char>(platform::console_cells()[i] & 0xFF);
        EXPECT_EQ(console.find("Sound card not found") != std::string::npos, !card);
        play_sound(EXPLODE);
        for (int i = 0; i < 50; ++i) platform::idle();
        EXPECT_EQ(platform::voice_state().playing, card);
        try {
            platform::halt(0);
        } catch (const platform::Halted& h) {
            EXPECT_EQ(h.exit_code, 0);
        }
        expect_all_given_back();
        EXPECT_FALSE(dsound::SCARDHERE);
        EXPECT_FALSE(platform::voice_state().open);
        EXPECT_EQ(platform::ems_handles_open(), 0);
        const auto events = platform::voice_events();
        if (card) {
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(events[1].kind, platform::voice_event::stopped);
        } else {
            EXPECT_TRUE(events.empty());
        }
        for (int i = 0; i < 50; ++i) platform::idle();  // nothing reads the freed samples now
    }
    platform::set_voice_device(platform::VoiceDevice::automatic);
}

// A library may end the process with exit() past the exit chain (Xlib does when the display goes): the
// statics then come down while the samples are still held and one plays, and nothing may crash.
TEST_F(StartAndEnd, AnExitPastTheChainWithTheSamplesHeldEndsCleanly) {
    platform::set_data_dir(ZM_DATA_DIR);
    EXPECT_EXIT(
        {
            init_modules();
            SETUP();
            SETPARMS();
            play_sound(EXPLODE);
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
}

TEST_F(StartAndEnd, AMissingMapStopsTheGameAfterTheDisplayIsBack) {
    zm_test::TempDir empty;  // no game file at all: the banks stay empty, the map stops the game
    platform::set_data_dir(empty.path.string());
    init_modules();
    try {
        SETUP();
        ADD_FAILURE() << "SETUP went on without its map";
    } catch (const platform::Halted& h) {
        EXPECT_EQ(h.exit_code, 2);
        // One line names the file, the folder and the reason, and the way out.
        EXPECT_EQ(h.message, "zmarlo: zmarlo.gmp not found in " + empty.path.string() +
                                 " (run-time error 2); --data DIR names the game's folder");
    }
    expect_all_given_back();
}

// A file the game goes on without gets one warning line saying which and what was wrong; the game goes on
// as before.
TEST_F(StartAndEnd, FilesItGoesOnWithoutGetOneWarningLineEach) {
    zm_test::TempDir dir;
    for (const auto& e : std::filesystem::directory_iterator(ZM_DATA_DIR))
        std::filesystem::copy(e.path(), dir.path / e.path().filename());
    std::filesystem::remove(dir.path / "girls.vsp");
    std::filesystem::resize_file(dir.path / "zmarlo.pal", 300);
    dir.write("fire.pcx", {0x0A, 0x03, 0x01, 0x08});  // a version 3 picture
    platform::set_data_dir(dir.path.string());
    init_modules();
    testing::internal::CaptureStderr();
    const int before = platform::warnings_given();
    SETUP();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(platform::warnings_given() - before, 3) << err;
    const std::string folder = dir.path.string();
    EXPECT_NE(err.find("zmarlo: warning: girls.vsp not found in " + folder + "; going on without it\n"),
              std::string::npos) << err;
    EXPECT_NE(err.find("zmarlo: warning: zmarlo.pal in " + folder + " is cut short; going on with what was read\n"),
              std::string::npos) << err;
    EXPECT_NE(err.find("zmarlo: warning: fire.pcx in " + folder + " is not a 256-colour PCX picture"),
              std::string::npos) << err;
    EXPECT_EQ(GIRLS[0], nullptr);
    EXPECT_NE(DROLS[0], nullptr);
    try {
        platform::halt(0);
    } catch (const platform::Halted&) {
    }
    expect_all_given_back();
}

}  // namespace
