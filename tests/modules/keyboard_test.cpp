// The keyboard decoder: what each byte leaves in CH, FUNCT and the key flags.
#include <gtest/gtest.h>

#include <initializer_list>

#include "keyboard/keyboard.h"
#include "platform/platform.h"

namespace {

using namespace keyboard;

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        init_keyboard();
        platform::deliver_key_bytes();  // the reset answer
    }
    void TearDown() override {
        CLEARKEYINT();
        platform::deliver_key_bytes();
    }
    static void bytes(std::initializer_list<int> list) {
        for (int b : list) NEWKEYPROC(static_cast<uint8_t>(b));
    }
};

TEST_F(Keyboard, MakeCodesGiveTheirCharacter) {
    struct Case {
        int make;
        char ch;
        bool funct;
    };
    const Case cases[] = {
        {0x10, 'Q', true},  {0x19, 'P', false}, {0x1E, 'A', true},  {0x20, 'D', true},  {0x27, ';', false},
        {0x2C, 'Z', true},  {0x32, 'M', false}, {0x35, '/', false}, {0x02, '1', false}, {0x0B, '0', false},
        {0x3B, 0x3B, true}, {0x41, 'A', true},  {0x44, 'D', true},  {0x4F, 'O', true},  {0x50, 'P', true},
        {0x4B, 'K', true},  {0x4C, 'L', true},  {0x49, 'I', true},  {0x0C, '-', false}, {0x4A, '-', false},
        {0x0D, '+', false}, {0x4E, '+', false}, {0x39, ' ', false}, {0x0E, 8, false},   {0x1C, 13, false},
        // No character: Esc, the shifts, keys the game does not know, prefix and reset answer bytes.
        {0x01, 1, false},   {0x2A, 1, false},   {0x36, 1, false},   {0x3A, 1, false},   {0x45, 1, false},
        {0xE0, 1, false},   {0xFA, 1, false},
    };
    for (const auto& c : cases) {
        bytes({0x1F});  // S: some other key first, so nothing is left over from before
        bytes({c.make});
        EXPECT_EQ(CH, c.ch) << "make " << std::hex << c.make;
        EXPECT_EQ(FUNCT, c.funct) << "make " << std::hex << c.make;
        bytes({c.make | 0x80});
        EXPECT_EQ(CH, 1) << "break " << std::hex << c.make;
        EXPECT_FALSE(FUNCT);
    }
}

TEST_F(Keyboard, FlagsFollowMakeAndBreak) {
    struct Case {
        int make;
        bool* flag;
    };
    const Case cases[] = {{0x01, &ESC},   {0x1C, &ENTER}, {0x39, &SPACE}, {0x0E, &BSPC}, {0x0C, &MINUS},
                          {0x4A, &MINUS}, {0x0D, &PLUS},  {0x4E, &PLUS},  {0x2A, &LSHFT}, {0x36, &RSHFT},
                          {0x4D, &NP[6][2]}, {0x20, &NP[6][1]}, {0x48, &NP[8][2]}, {0x11, &NP[8][1]},
                          {0x19, &KEYLIST[1][10]}, {0x1E, &KEYLIST[2][1]}, {0x35, &KEYLIST[3][10]},
                          {0x02, &KEYLIST[4][1]}, {0x44, &KEYLIST[5][10]}};
    for (const auto& c : cases) {
        bytes({c.make, c.make, c.make});  // held: the keyboard repeats the make code
        EXPECT_TRUE(*c.flag) << std::hex << c.make;
        bytes({c.make | 0x80});
        EXPECT_FALSE(*c.flag) << std::hex << c.make;
    }
    // The letter D is also a KEYLIST key and still reports FUNCT (it sits in the direction block).
    bytes({0x20});
    EXPECT_TRUE(KEYLIST[2][3]);
    EXPECT_TRUE(NP[6][1]);
    EXPECT_EQ(CH, 'D');
    EXPECT_TRUE(FUNCT);
    bytes({0xA0});
    // Of "=" and keypad "+", the last code decides.
    bytes({0x0D, 0x4E, 0xCE});
    EXPECT_FALSE(PLUS);
    // Keypad 8 and W are independent.
    bytes({0x48, 0x11, 0x91});
    EXPECT_TRUE(NP[8][2]);
    EXPECT_FALSE(NP[8][1]);
    bytes({0xC8});
    EXPECT_FALSE(NP[8][2]);
    for (int d = 1; d <= 9; ++d) EXPECT_FALSE(NP[d][3]);
}

TEST_F(Keyboard, GreyKeysActAsTheKeypadAndEnter) {
    bytes({0xE0, 0x48});  // grey up
    EXPECT_TRUE(NP[8][2]);
    EXPECT_EQ(CH, 'H');
    EXPECT_TRUE(FUNCT);
    bytes({0xE0});
    EXPECT_EQ(CH, 1);
    EXPECT_FALSE(FUNCT);
    EXPECT_TRUE(NP[8][2]);  // the prefix changes no flag
    bytes({0xC8});
    EXPECT_FALSE(NP[8][2]);
    bytes({0xE0, 0x1C});  // grey Enter
    EXPECT_TRUE(ENTER);
    EXPECT_EQ(CH, 13);
    bytes({0xE0, 0x9C});
    EXPECT_FALSE(ENTER);
    // The fake shift some keyboards send around grey keys sets and clears LSHFT.
    bytes({0xE0, 0x2A, 0xE0, 0x4B});
    EXPECT_TRUE(LSHFT);
    EXPECT_TRUE(NP[4][2]);
    bytes({0xE0, 0xCB, 0xE0, 0xAA});
    EXPECT_FALSE(LSHFT);
    EXPECT_FALSE(NP[4][2]);
}

TEST_F(Keyboard, InstallationStartsClearAndTheResetAnswerPassesThrough) {
    bytes({0x2A, 0x01, 0x20});
    init_keyboard();
    EXPECT_EQ(CH, 1);
    EXPECT_FALSE(ESC);
    EXPECT_FALSE(LSHFT);
    EXPECT_FALSE(NP[6][1]);
    EXPECT_FALSE(CLEARED);
    bytes({0x2A});
    platform::deliver_key_bytes();  // 0FAh, then 0AAh, which clears the left shift
    EXPECT_FALSE(LSHFT);
    EXPECT_EQ(CH, 1);
}

TEST_F(Keyboard, ClearBufferWaitsForTheReleases) {
    // The releases arrive while it waits; it returns only once all of them are through.
    NEWKEYPROC(0x1E);
    NEWKEYPROC(0x01);
    NEWKEYPROC(0x39);
    for (int b : {0x9E, 0x81, 0xB9}) platform::feed_key_byte(static_cast<uint8_t>(b));
    CLEARBUFFER();
    EXPECT_EQ(CH, 1);
    EXPECT_FALSE(ESC);
    EXPECT_FALSE(SPACE);
    // Nothing held: it returns at once.
    CLEARBUFFER();
}

TEST_F(Keyboard, RemovalHappensOnceAndFreezesTheFlags) {
    CLEARKEYINT();
    EXPECT_TRUE(CLEARED);
    platform::feed_key_byte(0x01);
    platform::deliver_key_bytes();
    EXPECT_FALSE(ESC);
    // A second call must not take out a decoder installed since.
    bool seen = false;
    static bool* seen_ptr;
    seen_ptr = &seen;
    platform::install_key_decoder([](uint8_t) { *seen_ptr = true; });
    CLEARKEYINT();
    platform::feed_key_byte(0x01);
    platform::deliver_key_bytes();
    EXPECT_TRUE(seen);
    platform::remove_key_decoder();
}

TEST_F(Keyboard, HostRepeatAndFocusLoss) {
    // The host's own repeat sends the make code again: the flags are those of one press.
    platform::host_key_down(0x4D, true);  // grey right
    platform::host_key_down(0x4D, true);
    platform::host_key_down(0x39, false);
    platform::host_key_down(0x39, false);
    platform::deliver_key_bytes();
    EXPECT_TRUE(NP[6][2]);
    EXPECT_TRUE(SPACE);
    EXPECT_EQ(CH, ' ');
    platform::release_all_keys();
    platform::deliver_key_bytes();
    EXPECT_FALSE(NP[6][2]);
    EXPECT_FALSE(SPACE);
    EXPECT_EQ(CH, 1);
}

}  // namespace
