// The joystick module over the headless game port: presence, readings on the read-count scale, buttons,
// and the calibration of JOYMAXCT.
#include <gtest/gtest.h>

#include "joystick/joystick.h"
#include "platform/platform.h"

namespace {

using namespace joystick;

class Joystick : public ::testing::Test {
protected:
    void SetUp() override {
        platform::release_scripted_game_port();
        platform::script_game_port(1, {});
        platform::script_game_port(2, {});
        JOYMAXCT = 5000;
    }
    void TearDown() override { platform::release_scripted_game_port(); }
    static void stick(int n, int16_t x, int16_t y, bool b1 = false, bool b2 = false) {
        platform::script_game_port(n, {true, x, y, b1, b2});
    }
};

TEST_F(Joystick, PresenceOfEachStick) {
    // No stick: the port reads FFh, the counters reach JOYMAXCT and read 0.
    EXPECT_FALSE(JOYTHERE());
    EXPECT_FALSE(JOY1THERE());
    int16_t x = -1, y = -1;
    JOYSTKPOS(0, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(JOYSTKBTN(0, 1));

    stick(2, 0, 0);
    EXPECT_TRUE(JOYTHERE());
    EXPECT_FALSE(JOY1THERE());
    stick(1, 0, 0);
    EXPECT_TRUE(JOY1THERE());
}

TEST_F(Joystick, ReadingsGrowWithThePositionAndStayUnderJOYMAXCT) {
    stick(1, -32768, 32767);
    stick(2, 0, -100);
    SETSTICK(1);
    SETSTICK(2);
    EXPECT_EQ(STICKX[1], 1);  // a connected stick never reads 0
    EXPECT_EQ(STICKY[1], JOYMAXCT - 1);
    EXPECT_EQ(STICKX[2], 2500);
    EXPECT_LT(STICKY[2], STICKX[2]);
    // Odd N measures stick 2, even N stick 1.
    int16_t x = 0, y = 0;
    JOYSTKPOS(3, x, y);
    EXPECT_EQ(x, STICKX[2]);
    // A machine whose calibration gave 1 read: every timer outlasts the measurement.
    JOYMAXCT = 1;
    SETSTICK(1);
    EXPECT_EQ(STICKX[1], 0);
    EXPECT_EQ(STICKY[1], 0);
}

TEST_F(Joystick, ButtonsByStick) {
    stick(1, 0, 0, false, true);
    stick(2, 0, 0, true, false);
    for (int i = 0; i < 2; ++i) {  // held: the same at every call
        EXPECT_FALSE(JOYSTKBTN(0, 1));
        EXPECT_TRUE(JOYSTKBTN(0, 2));
        EXPECT_TRUE(JOYSTKBTN(1, 1));
        EXPECT_FALSE(JOYSTKBTN(1, 2));
    }
    SETSTICK(2);
    EXPECT_TRUE(BUTTON1[2]);
    EXPECT_FALSE(BUTTON2[2]);
    EXPECT_FALSE(BUTTON1[1]);  // stick 1 not measured
}

TEST_F(Joystick, CalibrationWaitsForATickAndGives5000Here) {
    const uint32_t before = platform::bios_ticks();
    INITJOYMAXCT();
    EXPECT_EQ(JOYMAXCT, 5000);
    EXPECT_GT(platform::bios_ticks(), before);
    EXPECT_EQ(GETCLKTICKS(), static_cast<int32_t>(platform::bios_ticks()));
}

}  // namespace
