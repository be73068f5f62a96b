// Key bytes: host keys become set-one scan codes, and the script's key names give make codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

std::vector<uint8_t> seen;
void record(uint8_t b) { seen.push_back(b); }

TEST(KeyBytes, HostKeysBecomeSetOneBytesAndFocusLossReleasesThem) {
    seen.clear();
    platform::install_key_decoder(record);
    platform::host_key_down(0x48, true);   // grey up arrow
    platform::host_key_down(0x48, true);   // held: the make code repeats
    platform::host_key_down(0x39, false);  // space
    platform::host_key_up(0x11, false);    // never pressed: no break code
    platform::release_all_keys();
    platform::deliver_key_bytes();
    platform::remove_key_decoder();
    EXPECT_EQ(seen, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0x48, 0x39, 0xB9, 0xE0, 0xC8}));
}

TEST(KeyBytes, ScriptNamesGiveMakeCodes) {
    struct Case {
        const char* name;
        uint8_t make;
        bool extended;
    } cases[] = {{"esc", 0x01, false}, {"p", 0x19, false},  {"a", 0x1E, false},   {"0", 0x0B, false},
                 {"f1", 0x3B, false},  {"f10", 0x44, false}, {"kp8", 0x48, false}, {"up", 0x48, true},
                 {"minus", 0x0C, false}, {"plus", 0x0D, false}, {"m", 0x32, false},
                 // the grey block and the rest of the keypad
                 {"home", 0x47, true}, {"end", 0x4F, true}, {"pageup", 0x49, true}, {"pagedown", 0x51, true},
                 {"insert", 0x52, true}, {"delete", 0x53, true}, {"kpenter", 0x1C, true}, {"kpslash", 0x35, true},
                 {"kp0", 0x52, false}, {"kpdot", 0x53, false}, {"kpminus", 0x4A, false}, {"kpplus", 0x4E, false}};
    for (const auto& c : cases) {
        auto k = platform::key_by_name(c.name);
        EXPECT_EQ(k.make, c.make) << c.name;
        EXPECT_EQ(k.extended, c.extended) << c.name;
    }
    EXPECT_EQ(platform::key_by_name("nokey").make, 0);
}

// Every name the usage text lists is one the script language takes (ranges such as kp0-kp9 included).
TEST(KeyBytes, EveryListedKeyNameIsKnown) {
    std::istringstream words(platform::key_names());
    int names = 0;
    for (std::string w; words >> w;) {
        std::vector<std::string> expanded{w};
        if (w == "kp0-kp9") expanded = {"kp0", "kp1", "kp2", "kp3", "kp4", "kp5", "kp6", "kp7", "kp8", "kp9"};
        if (w == "a-z") expanded = {"a", "q", "z", "m"};
        if (w == "0-9") expanded = {"0", "5", "9"};
        if (w == "f1-f10") expanded = {"f1", "f9", "f10"};
        for (const auto& name : expanded) {
            EXPECT_NE(platform::key_by_name(name).make, 0) << name;
            ++names;
        }
    }
    EXPECT_GT(names, 30);
}

}  // namespace
