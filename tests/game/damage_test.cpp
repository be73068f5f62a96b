// The damage matrix: each of the game's sixteen files missing, empty, cut in half and replaced by garbage of
// the same size. The game goes on with what it loaded, or stops with its run-time error code once the exit
// chain has given the display back; a file it goes on without, or stops for, is named in one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dsound/dsound.h"
#include "game/frame.h"
#include "game/objects.h"
#include "game/renderers.h"
#include "game/screen.h"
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

namespace fs = std::filesystem;
using namespace game;
using namespace app;

enum class Damage { missing, empty, half, garbage };
const char* name_of(Damage d) {
    switch (d) {
        case Damage::missing: return "missing";
        case Damage::empty: return "empty";
        case Damage::half: return "cut in half";
        case Damage::garbage: return "garbage";
    }
    return "?";
}

// What the game does with a file so damaged: the exit codes it may end with, and whether a line names the file.
struct Outcome {
    int code, or_code;  // or_code -1: only code
    bool named;
    bool allows(int c) const { return c == code || (or_code >= 0 && c == or_code); }
};

struct File {
    const char* name;
    Outcome missing, empty, half, garbage;
    const Outcome& of(Damage d) const {
        return d == Damage::missing ? missing : d == Damage::empty ? empty : d == Damage::half ? half : garbage;
    }
};

const Outcome GOES_ON_SAYING{0, -1, true};
// Garbage goes where it goes: a bank or a palette of random bytes is still a bank or a palette.
const Outcome GOES_ON_ANYHOW{0, -1, false};

const File FILES[] = {
    // sprite banks: the game goes on with what they held; a cut one is named, on a whole image or inside one
    {"drols.vsp", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    {"girls.vsp", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    {"nakes.vsp", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    {"simmers.vsp", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    {"zmmisc.vsp", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    {"dr2.vsp", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    // the map: every read must succeed
    {"zmarlo.gmp", {2, -1, true}, {100, -1, true}, {100, -1, true}, {0, 100, false}},
    {"zmarlo.pal", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    // samples are loaded whole and decoded as they play; one cut inside its sound is named
    {"ghit.voc", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    {"expl.voc", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    {"fried.voc", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    {"ric1.voc", GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_SAYING, GOES_ON_ANYHOW},
    // pictures: a missing one is gone without; once open, a read that fails stops the game
    {"fire.pcx", GOES_ON_SAYING, {100, -1, true}, GOES_ON_SAYING, {0, 100, false}},
    {"dash.pcx", GOES_ON_SAYING, {100, -1, true}, GOES_ON_SAYING, {0, 100, false}},
    // the title picture and the animation of the intro
    {"zmrlo.pcx", GOES_ON_SAYING, {100, -1, true}, GOES_ON_SAYING, {0, 100, false}},
    {"zmrlo.fls", GOES_ON_SAYING, GOES_ON_SAYING, {100, -1, true}, GOES_ON_SAYING},
};

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void damage(const fs::path& file, Damage d, uint32_t seed) {
    std::string bytes = slurp(file);
    switch (d) {
        case Damage::missing: fs::remove(file); return;
        case Damage::empty: bytes.clear(); break;
        case Damage::half: bytes.resize(bytes.size() / 2); break;
        case Damage::garbage:
            for (char& c : bytes) {
                seed = seed * 1103515245u + 12345u;
                c = static_cast<char>(seed >> 16);
            }
            break;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        skip_intro = false;  // the intro reads the title picture and the animation
        joystick::JOYMAXCT = 5000;
        platform::script_game_port(1, {});
        platform::script_game_port(2, {});
    }
    void TearDown() override {
        platform::set_poll_hook(nullptr);
        platform::release_scripted_game_port();
        skip_intro = true;
        frame_hooks = {};
        MYMORPH.reset();
        MYCYCLE.reset();
        clear_objects();
        reset_state();
        platform::set_data_dir("");
    }

    // Start-up, then 60 frames of walking and firing (every sprite bank drawn, every sample played), then
    // escape; the exit code, and what was written on standard error.
    static int play(std::string& err) {
        const uint8_t mode_before = platform::video_mode();
        int code = -1;
        // Space through the two intro screens; a wait that never ends stops the run instead of hanging it.
        std::vector<script_event> events;
        std::string error;
        EXPECT_TRUE(parse_script("@110 tap space\n@120 tap space\n", events, error)) << error;
        script_player keys(std::move(events));
        const uint64_t base = platform::milliseconds();
        platform::set_poll_hook([&keys, base] {
            const uint64_t t = platform::milliseconds() - base;
            if (t > 600000) platform::runtime_error(99);
            keys.at_poll(t);
        });
        testing::internal::CaptureStderr();
        try {
            init_modules();
            SETUP();
            SETPARMS();
            PRINTSCORE();
            int frame = 0;
            frame_hooks.begin = [&] {
                keyboard::NEWKEYPROC(frame < 30 ? 0x4D : 0xCD);  // keypad 6 held, then let go
                keyboard::NEWKEYPROC(frame % 4 == 0 ? 0x39 : 0xB9);  // space in bursts
                if (frame == 45) ADDSIMMERS();
                ++frame;
            };
            frame_hooks.end = [&] { return frame >= 60; };
            GETKEY();
            platform::halt(0);
        } catch (const platform::Halted& h) {
            code = h.exit_code;
            if (!h.message.empty()) std::fprintf(stderr, "%s\n", h.message.c_str());
        }
        err = testing::internal::GetCapturedStderr();
        platform::set_poll_hook(nullptr);
        keyboard::NEWKEYPROC(0xCD);
        keyboard::NEWKEYPROC(0xB9);
        // whichever way it ended, the exit chain gave everything back
        for (const auto& sound : SOUNDS) EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(vgakern::PAGES[2], nullptr);
        EXPECT_EQ(vgakern::PAGES[3], nullptr);
        EXPECT_EQ(platform::video_mode(), mode_before);
        EXPECT_TRUE(keyboard::CLEARED);
        return code;
    }
};

TEST_F(DamagedFiles, EachFileMissingEmptyHalfOrGarbage) {
    const fs::path data = ZM_DATA_DIR;
    uint32_t seed = 1;
    for (const File& f : FILES)
        for (Damage d : {Damage::missing, Damage::empty, Damage::half, Damage::garbage}) {
            SCOPED_TRACE(std::string(f.name) + " " + name_of(d));
            zm_test::TempDir dir;
            for (const auto& e : fs::directory_iterator(data))
                if (e.is_regular_file()) fs::copy_file(e.path(), dir.path / e.path().filename());
            ASSERT_TRUE(fs::exists(dir.path / f.name));
            damage(dir.path / f.name, d, seed++);
            platform::set_data_dir(dir.path.string());
            std::string err;
            const int code = play(err);
            const Outcome& want = f.of(d);
            // ZM_DAMAGE_TABLE=1 prints the table: file, damage, exit code, what the game wrote.
            if (std::getenv("ZM_DAMAGE_TABLE")) std::printf("%-12s %-12s exit %3d  %s", f.name, name_of(d), code, err.empty() ? "(no line)\n" : err.c_str());
            EXPECT_TRUE(want.allows(code)) << "exit " << code << "\n" << err;
            // Every line is one of ours, and a stop is one line.
            std::size_t lines = 0, at = 0;
            for (std::size_t nl; (nl = err.find('\n', at)) != std::string::npos; at = nl + 1, ++lines) {
                EXPECT_EQ(err.compare(at, 8, "zmarlo: "), 0) << err;
            }
            if (want.named) {
                EXPECT_NE(err.find(std::string(" ") + f.name + " "), std::string::npos) << err;
            }
            if (code != 0) {
                // the stop is the last line, and names the file
                EXPECT_NE(err.rfind(std::string("zmarlo: ") + f.name), std::string::npos) << err;
                EXPECT_NE(err.find("(run-time error " + std::to_string(code) + ")"), std::string::npos) << err;
            }
        }
}

// Files made to hurt rather than damaged by chance: each goes in place of one game file, and the game goes on
// saying what it found.
std::string stalling_loop() {
    // A loop for ever of one sample at 1 MHz and 10914 empty markers: 65528 bytes, the most a sample may hold.
    std::string v = "Creative Voice File\x1A";
    v += std::string("\x1A\x00\x0A\x01\x29\x11", 6);
    v += std::string("\x06\x02\x00\x00\xFF\xFF", 6);
    v += std::string("\x01\x03\x00\x00\xFF\x00\x80", 7);
    for (int i = 0; i < 10914; ++i) v += std::string("\x04\x02\x00\x00\x00\x00", 6);
    v += std::string("\x07\x00\x00\x00\x00", 5);
    return v;
}

struct Crafted {
    const char* name;
    std::string (*bytes)();
    const char* says;  // in the file's warning
};
const Crafted CRAFTED[] = {
    {"ghit.voc", stalling_loop, "has a loop that plays almost nothing"},
};

// Each crafted file plays to the end of the run with its warning: its cost per device call is bounded in the
// voice reader (zmarlo_voice_check measures the longest call on the device).
TEST_F(DamagedFiles, CraftedFilesPlayToTheEndWithTheirWarning) {
    const fs::path data = ZM_DATA_DIR;
    zm_test::TempDir dir;
    for (const auto& e : fs::directory_iterator(data))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir.path / e.path().filename());
    platform::set_data_dir(dir.path.string());
    for (const Crafted& c : CRAFTED) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.bytes();
        ASSERT_LE(bytes.size(), static_cast<std::size_t>(dsound::ems_max_size));
        const fs::path file = dir.path / c.name;
        const std::string kept = slurp(file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        std::string err;
        EXPECT_EQ(play(err), 0) << err;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << kept;
        EXPECT_NE(err.find(std::string("zmarlo: warning: ") + c.name + " "), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

}  // namespace
