// The player's movement, the terrain tests, brightness and the frame loop, run on a small level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dsound/dsound.h"
#include "game/bright.h"
#include "game/frame.h"
#include "game/objects.h"
#include "game/player.h"
#include "app/script.h"
#include "app/trace.h"
#include "game/state.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "test_support.h"
#include "vgakern/vgakern.h"

namespace {

using namespace game;
using namespace app;

// A floor along row 11 (y 176..191) and an elevator shaft of 9 cells in column 6, rows 5 to 10.
void build_level() {
    std::memset(MAP, 0, sizeof MAP);
    for (int c = 0; c < map_columns; ++c) MAP[11][c] = 1;
    for (int r = 5; r <= 10; ++r) MAP[r][6] = 9;
}

// The player as a fresh level has him, standing on the floor.
void place_player(int16_t vx, int16_t vy = 160) {
    PLAYER = DATA1{};
    PLAYER.LVLS = {16, 10, 22};
    PLAYER.VX = vx;
    PLAYER.VY = vy;
    PLAYER.FLIP = 7;
    PLAYER.GUYS = 3;
    PLAYER.SAFE = 100;
}

int field(const std::string& line, const std::string& name) {
    const auto at = line.find(" " + name + "=");
    if (at == std::string::npos) return -9999;
    return std::stoi(line.substr(at + name.size() + 2));
}

class Level : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        clear_objects();
        keyboard::init_keyboard();
        platform::deliver_key_bytes();
        vgakern::OPENMODE(3);
        build_level();
        place_player(40);
        UP = 0;
        OVX = PLAYER.VX;
    }
    void TearDown() override {
        frame_hooks = {};
        vgakern::CLOSEMODE();
        clear_objects();
        keyboard::CLEARKEYINT();
        platform::deliver_key_bytes();
    }

    // One player update with the given keypad directions held.
    static void step(std::initializer_list<int> keys) {
        IP.fill(false);
        for (int d : keys) IP[d] = true;
        FIREW = false;
        update_player();
    }

    // Runs the frame loop with a script until escape or `limit` frames; the trace lines in their order.
    static std::vector<std::string> run(const std::string& script, int64_t limit = 1000,
                                        const std::function<void()>& at_end = {}) {
        std::vector<script_event> events;
        std::string error;
        EXPECT_TRUE(parse_script(script, events, error)) << error;
        script_player player(std::move(events));
        std::vector<std::string> trace;
        std::vector<int64_t> open;
        int64_t begun = 0;
        frame_hooks.begin = [&] {
            open.push_back(begun);
            player.start_frame(begun++);
        };
        frame_hooks.end = [&] {
            if (at_end) at_end();
            trace.push_back(trace_line(open.back()) + " STX=" + std::to_string(STX));
            open.pop_back();
            return begun >= limit;
        };
        GETKEY();
        frame_hooks = {};
        return trace;
    }
};

TEST_F(Level, TerrainTests) {
    struct Case {
        uint8_t left, right;
        bool canfall, canwalk;
    };
    const Case cases[] = {
        {0, 0, true, false},  {1, 0, false, false}, {0, 8, false, false}, {3, 6, false, true},
        {5, 5, true, true},   {10, 10, true, true}, {9, 9, true, false},  {5, 2, true, false},
        {10, 1, false, true}, {11, 255, true, false},
    };
    for (const auto& c : cases) {
        MAP[30][40] = c.left;
        MAP[30][41] = c.right;
        // Feet at y 480 (row 30); the right probe 9 pixels on, in the next column.
        EXPECT_EQ(CANFALL(40 * 16 + 8, 464), c.canfall) << int(c.left) << "," << int(c.right);
        EXPECT_EQ(CANCHK, c.left * 256 + c.right);
        EXPECT_EQ(CANWALK(40 * 16 + 8, 464), c.canwalk) << int(c.left) << "," << int(c.right);
    }
    // The elevator test looks one pixel higher, at the bottom of the body.
    EXPECT_TRUE(ELEVAT(6 * 16, 10 * 16));
    EXPECT_FALSE(ELEVAT(6 * 16, 4 * 16 - 1));
    // Far outside the level (a long fall, a negative position) there is nothing, and nothing is read
    // outside the grid.
    EXPECT_TRUE(CANFALL(40, 30000));
    EXPECT_TRUE(CANFALL(-5, -20));
    EXPECT_FALSE(ELEVAT(1595, 800));
}

TEST_F(Level, JumpsNeedARunUp) {
    step({8});
    EXPECT_EQ(PLAYER.VY, 160);
    EXPECT_EQ(PLAYER.VDY, 0);
    // Run right up to full speed, then jump: 10, 7, 4, 1 up, then down again.
    for (int i = 0; i < 12; ++i) step({6});
    ASSERT_EQ(PLAYER.VDX, 10);
    ASSERT_EQ(PLAYER.VY, 160);
    std::vector<int> rises;
    for (int i = 0; i < 5; ++i) {
        const int before = PLAYER.VY;
        step({9});
        rises.push_back(before - PLAYER.VY);
    }
    EXPECT_EQ(rises, (std::vector<int>{10, 7, 4, 1, -2}));
    // Holding up on landing jumps again in the landing frame.
    for (int i = 0; i < 20 && PLAYER.VDY != -10; ++i) step({9});
    EXPECT_EQ(PLAYER.VDY, -10);
    EXPECT_EQ(PLAYER.VY, 150);
}

TEST_F(Level, TurnsAndSpeedAfterATurn) {
    step({4});  // first choice of direction: the appearance ends, the turn starts
    EXPECT_EQ(PLAYER.DRX, 1);
    EXPECT_EQ(PLAYER.SAFE, 0);
    EXPECT_TRUE(PLAYER.TURN);
    std::vector<int> flips;
    for (int i = 0; i < 5; ++i) {
        step({4});
        flips.push_back(PLAYER.FLIP);
    }
    EXPECT_EQ(flips, (std::vector<int>{9, 11, 13, 15, 0}));  // the turn, then walking frames
    EXPECT_FALSE(PLAYER.TURN);
    // Facing left at speed, right starts a turn: the speed drops to 0 and the held key gives 1.
    EXPECT_LT(PLAYER.VDX, -3);
    step({6});
    EXPECT_EQ(PLAYER.DRX, -1);
    EXPECT_EQ(PLAYER.FLIP, 15);
    EXPECT_EQ(PLAYER.VDX, 1);
    // Left and right together, facing left: turns right; left wins the speed.
    place_player(400);
    step({4});
    for (int i = 0; i < 6; ++i) step({4});
    step({4, 6});
    EXPECT_EQ(PLAYER.DRX, -1);
    EXPECT_TRUE(PLAYER.TURN);
    EXPECT_EQ(PLAYER.VDX, -1);
}

TEST_F(Level, ElevatorRides) {
    place_player(100);  // inside the shaft, off its column
    std::vector<int> ys;
    for (int i = 0; i < 6; ++i) {
        step({8});
        EXPECT_EQ(PLAYER.VX, 96);
        ys.push_back(PLAYER.VY);
    }
    // 16 a frame up to the top cell, where the ride ends; standing on 9 cells, he falls back.
    EXPECT_EQ(ys, (std::vector<int>{144, 128, 112, 96, 80, 64}));
    EXPECT_EQ(UP, -1);
    step({8});
    EXPECT_EQ(PLAYER.VY, 64);
    EXPECT_EQ(UP, 0);
    step({8});
    EXPECT_EQ(PLAYER.VDY, 3);

    // On a pair of elevator tops: up does nothing, down rides down and falls until a floor.
    build_level();
    place_player(12 * 16, 10 * 16 - 16);
    MAP[11][12] = MAP[11][13] = 0;
    MAP[10][12] = MAP[10][13] = 10;
    MAP[13][12] = MAP[13][13] = 1;
    for (int i = 0; i < 3; ++i) step({8});
    EXPECT_EQ(PLAYER.VY, 144);
    EXPECT_EQ(PLAYER.VDY, 0);
    step({2});
    EXPECT_EQ(UP, 1);
    EXPECT_GT(PLAYER.VY, 144);
    for (int i = 0; i < 10; ++i) step({});
    EXPECT_EQ(PLAYER.VY, 13 * 16 - 16);  // through the gap down to the floor below
    EXPECT_EQ(PLAYER.VDY, 0);
}

TEST_F(Level, FallsAtMostFifteenAndStaysInBounds) {
    std::memset(MAP, 0, sizeof MAP);
    for (int c = 0; c < map_columns; ++c) MAP[40][c] = 1;
    place_player(40, 0);
    int16_t last = PLAYER.VY;
    for (int i = 0; i < 60; ++i) {
        step({});
        EXPECT_LE(PLAYER.VY - last, 15);
        last = PLAYER.VY;
    }
    EXPECT_EQ(PLAYER.VY, 40 * 16 - 16);  // a one-cell floor is never passed through

    place_player(20);
    for (int i = 0; i < 30; ++i) step({4});
    EXPECT_GE(PLAYER.VX, 16);
    place_player(1560);
    for (int i = 0; i < 30; ++i) step({6});
    EXPECT_LE(PLAYER.VX, 1568);
    EXPECT_EQ(PLAYER.VX, OVX);

    // Blown up while running left: the bound puts him back where he stood before his last controlled frame.
    place_player(40);
    PLAYER.DRX = 1;
    PLAYER.SAFE = 0;
    PLAYER.VDX = -10;
    step({4});
    ASSERT_EQ(PLAYER.VX, 30);
    PLAYER.BLOWN = true;
    PLAYER.FLIP = 0;
    step({});
    EXPECT_EQ(PLAYER.VX, 21);
    step({});
    EXPECT_EQ(PLAYER.VX, 40);
}

TEST_F(Level, ExplosionAndRespawn) {
    PLAYER.BLOWN = true;
    PLAYER.FLIP = 0;
    PLAYER.VDX = 5;
    PLAYER.DRX = -1;
    PLAYER.LVLS = {0, 10, 3};
    for (int i = 0; i < 14; ++i) step({6, 8});
    EXPECT_TRUE(PLAYER.BLOWN);
    EXPECT_EQ(PLAYER.VDX, 0);
    EXPECT_EQ(PLAYER.VDY, 0);  // no jump while exploding
    step({6});
    EXPECT_FALSE(PLAYER.BLOWN);
    EXPECT_EQ(PLAYER.GUYS, 2);
    EXPECT_EQ(PLAYER.SAFE, 100);
    EXPECT_EQ(PLAYER.FLIP, 7);
    EXPECT_EQ(PLAYER.DRX, 0);
    EXPECT_EQ(PLAYER.LVLS, (std::array<int16_t, 3>{16, 10, 22}));
    // No game over: the lives go below zero and play goes on.
    for (int life = 0; life < 3; ++life) {
        PLAYER.BLOWN = true;
        PLAYER.FLIP = 0;
        for (int i = 0; i < 15; ++i) step({});
    }
    EXPECT_EQ(PLAYER.GUYS, -1);
    EXPECT_FALSE(PLAYER.BLOWN);
    step({6});
    EXPECT_EQ(PLAYER.DRX, -1);
}

TEST_F(Level, JoystickThirds) {
    JCX = 100;
    JCY = 50;
    struct Case {
        int16_t x, y;
        int d;  // the one request set, 0 for none
    };
    // Three bands a axis, and nothing beyond the third; a reading below zero still counts as the first band.
    const Case cases[] = {{0, 0, 7},     {99, 49, 7},   {100, 50, 5},  {150, 75, 5},  {299, 149, 3},
                          {200, 0, 9},   {0, 149, 1},   {300, 75, 0},  {150, 150, 0}, {-50, 60, 4}};
    for (const auto& c : cases) {
        IP.fill(false);
        FIREW = false;
        stick_requests(c.x, c.y, false);
        for (int d = 1; d <= 9; ++d) EXPECT_EQ(IP[d], d == c.d) << c.x << "," << c.y << " d " << d;
        EXPECT_FALSE(FIREW);
    }
    // The stick adds to what the keys asked for, and its button fires.
    IP.fill(false);
    IP[4] = true;
    stick_requests(300, 300, true);
    EXPECT_TRUE(IP[4]);
    EXPECT_TRUE(FIREW);
}

TEST_F(Level, FiringCostsEnergy) {
    step({4});
    FIREW = true;
    IP.fill(false);
    update_player();
    EXPECT_EQ(PLAYER.LVLS[2], 20);
    EXPECT_EQ(object_count(), 1);
    // Facing the viewer nothing is fired.
    place_player(40);
    FIREW = true;
    IP.fill(false);
    update_player();
    EXPECT_EQ(PLAYER.LVLS[2], 22);
}

TEST(Brightness, Finc) {
    struct Case {
        uint8_t in;
        int8_t add;
        uint8_t out;
    };
    const Case cases[] = {{60, 5, 63}, {15, -20, 0}, {0, 20, 20}, {63, -20, 43}, {30, 0, 30}, {63, 20, 63}};
    for (const auto& c : cases) {
        uint8_t v = c.in;
        FINC(v, c.add);
        EXPECT_EQ(v, c.out) << int(c.in) << " " << int(c.add);
    }
}

TEST_F(Level, BrightnessSteps) {
    DAC[10] = {60, 15, 30};
    keyboard::PLUS = true;
    for (int i = 0; i < 30; ++i) BRIGHTCHECK();
    EXPECT_EQ(BLV, 20);
    const uint8_t* dac = platform::dac();
    EXPECT_EQ(dac[30], 63);
    EXPECT_EQ(dac[31], 35);
    EXPECT_EQ(dac[32], 50);
    EXPECT_EQ(dac[255 * 3], 20);  // the entry the palette file leaves black shows grey
    // Both keys: 20 drops to 19, and from there it stays.
    keyboard::MINUS = true;
    BRIGHTCHECK();
    EXPECT_EQ(BLV, 19);
    BRIGHTCHECK();
    EXPECT_EQ(BLV, 19);
    keyboard::PLUS = false;
    for (int i = 0; i < 50; ++i) BRIGHTCHECK();
    EXPECT_EQ(BLV, -20);
    EXPECT_EQ(platform::dac()[31], 0);
    EXPECT_EQ(DAC[10].GREEN, 15);  // the game palette itself never changes
    keyboard::MINUS = false;
}

TEST_F(Level, DetailTogglesOncePerPress) {
    const auto trace = run("0 down d\n20 up d\n25 tap f10\n30 tap esc\n");
    ASSERT_EQ(trace.size(), 31u);
    EXPECT_EQ(field(trace[0], "SPEED"), 0);
    EXPECT_EQ(field(trace[19], "SPEED"), 0);
    EXPECT_EQ(field(trace[24], "SPEED"), 0);
    EXPECT_EQ(field(trace[25], "SPEED"), 1);
    EXPECT_EQ(field(trace[30], "SPEED"), 1);
}

TEST_F(Level, HoldingAAddsANakeEachFrame) {
    // F7 sends the same character as A.
    for (const std::string key : {"a", "f7"}) {
        clear_objects();
        const auto trace = run("2 down " + key + "\n7 up " + key + "\n9 tap esc\n");
        EXPECT_EQ(field(trace[1], "objects"), 0) << key;
        EXPECT_EQ(field(trace[2], "objects"), 1) << key;
        EXPECT_EQ(field(trace[6], "objects"), 5) << key;
        EXPECT_EQ(field(trace[9], "objects"), 5) << key;
        keyboard::NEWKEYPROC(0x81);  // the escape of this run is let go
    }
}

TEST_F(Level, PauseEndsOnlyWithASecondP) {
    // P at 2; escape and the down arrow inside the pause change nothing; P again at 8.
    const auto trace = run("2 tap p\n4 tap down\n5 tap esc\n8 tap p\n12 tap esc\n");
    std::vector<int> frames, paused;
    for (const auto& line : trace) {
        frames.push_back(std::stoi(line.substr(6)));
        paused.push_back(field(line, "PAUSED"));
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 2, 10, 11, 12}));
    EXPECT_EQ(paused, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
    // Nothing moved while paused: the appearance count stood still.
    EXPECT_EQ(field(trace[2], "SAFE"), field(trace[8], "SAFE"));
    EXPECT_EQ(field(trace[9], "SAFE"), field(trace[1], "SAFE") - 1);
}

TEST_F(Level, PauseHoldsTheExplosionButNotBrightnessOrStrobe) {
    PLAYER.BLOWN = true;
    PLAYER.FLIP = 0;
    // P at 2, + held in pause frames 4 and 5, P again at 8.
    const auto trace = run("2 tap p\n4 down plus\n6 up plus\n8 tap p\n12 tap esc\n");
    ASSERT_EQ(trace.size(), 13u);
    std::vector<int> flips, blv, stx;
    for (const auto& line : trace) {
        flips.push_back(field(line, "FLIP"));
        blv.push_back(field(line, "BLV"));
        stx.push_back(field(line, "STX"));
    }
    // Lines end in the order frames 0 1, pause frames 3..9, then 2 (the paused frame goes on) and 10..12.
    EXPECT_EQ(flips, (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4, 5, 6}));
    EXPECT_EQ(blv, (std::vector<int>{0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    for (std::size_t i = 3; i <= 8; ++i) EXPECT_NE(stx[i], stx[i - 1]) << "pause line " << i;
}

TEST_F(Level, PauseHoldsTheVoiceAndPAgainResumesItWhereItHalted) {
    zm_test::TempDir dir;
    dsound::TSOUND voice(dir.write("long.voc", zm_test::voice_file(20000)));  // two seconds
    ASSERT_TRUE(dsound::SCARDSETUP(0, 0));
    voice.PLAY();
    const uint64_t begun_ms = platform::milliseconds();
    run("2 tap p\n8 tap p\n12 tap esc\n");
    using K = platform::voice_event;
    const auto events = platform::voice_events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, K::paused);
    EXPECT_EQ(events[2].kind, K::resumed);
    EXPECT_GT(events[2].at_us, events[1].at_us);
    // What was handed to the card is the time the game ran, less the pause.
    const auto state = platform::voice_state();
    EXPECT_TRUE(state.playing);
    const double sounded_ms = 1000.0 * static_cast<double>(state.position) / state.device_rate;
    const double paused_ms = static_cast<double>(events[2].at_us - events[1].at_us) / 1000.0;
    EXPECT_NEAR(sounded_ms, static_cast<double>(platform::milliseconds() - begun_ms) - paused_ms, 2.0);
    dsound::SCARDCLEANUP();
}

// What a frame draws is what that frame shows: at the end of every frame, game and pause frames alike, the
// display shows page 1 and the DAC as they stand, the strobe and a brightness step of the frame included.
TEST_F(Level, EveryFrameShowsWhatItDrew) {
    struct Watcher final : platform::System {
        std::vector<uint8_t> screen, dac;
        int shown = 0;
        void show_graphics(const uint8_t* s, const uint8_t* d) override {
            screen.assign(s, s + platform::page_bytes);
            dac.assign(d, d + 3 * platform::dac_entries);
            ++shown;
        }
        void show_text(const uint16_t*, int, int) override {}
        void pump_events() override {}
        bool headless() const override { return true; }
    };
    auto owned = std::make_unique<Watcher>();
    Watcher* watcher = owned.get();
    ASSERT_TRUE(platform::init(std::move(owned)));
    platform::set_video_mode(platform::mode_13h);
    int frames = 0;
    run("2 tap p\n4 down plus\n6 up plus\n8 tap p\n12 tap esc\n", 1000, [&] {
        ++frames;
        ASSERT_GT(watcher->shown, 0);
        EXPECT_TRUE(std::equal(watcher->screen.begin(), watcher->screen.end(), platform::screen()))
            << "frame " << frames << " shows a picture other than page 1";
        EXPECT_TRUE(std::equal(watcher->dac.begin(), watcher->dac.end(), platform::dac()))
            << "frame " << frames << " shows other colours than the DAC's";
    });
    EXPECT_EQ(frames, 13);
    ASSERT_TRUE(platform::init(platform::Backend::headless));
    platform::set_halt_throws(true);
    platform::set_console_echo(false);
}

TEST_F(Level, EscapeHeldThroughThePauseEndsTheGame) {
    const auto trace = run("2 tap p\n4 down esc\n6 tap p\n");
    EXPECT_EQ(std::stoi(trace.back().substr(6)), 2);
    EXPECT_EQ(field(trace.back(), "PAUSED"), 0);
}

TEST_F(Level, DownArrowDoesNotPause) {
    const auto trace = run("1 tap down\n3 tap kp2\n5 tap esc\n");
    ASSERT_EQ(trace.size(), 6u);
    for (const auto& line : trace) EXPECT_EQ(field(line, "PAUSED"), 0);
}

TEST_F(Level, ScriptedWalkAndJump) {
    // The grey arrows steer; held keys repeat, releases stop them.
    const auto trace = run("0 down right\n14 down up\n15 up up\n30 up right\n40 tap esc\n");
    EXPECT_EQ(field(trace[13], "VDX"), 10);
    EXPECT_EQ(field(trace[14], "VDY"), -10);
    EXPECT_EQ(field(trace[13], "VY") - field(trace[14], "VY"), 10);
    EXPECT_GT(field(trace[29], "VX"), field(trace[14], "VX"));
    EXPECT_EQ(field(trace[39], "VDX"), 0);
}

TEST(Script, RejectsBadLines) {
    std::vector<script_event> events;
    std::string error;
    EXPECT_TRUE(parse_script("# only a comment\n\n  3 tap kp8  # jump\n1 down a\n", events, error));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].frame, 1);  // in frame order
    const char* bad[] = {"x tap a\n", "1 hold a\n", "1 tap nokey\n", "1 tap\n", "-1 tap a\n", "1 tap a b\n"};
    for (const char* text : bad) {
        EXPECT_FALSE(parse_script(text, events, error)) << text;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
    }
}

}  // namespace
