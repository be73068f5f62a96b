// The platform layer's own promises: DOS error numbers, the exit chain order, key bytes, pacing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Writes `bytes` into a subfolder of the system temporary folder, creating it as needed, and
// returns the path; the same name always maps to the same file, so a second call with it
// overwrites the first.
std::string temp_file(const std::string& name, const std::string& bytes) {
    auto dir = std::filesystem::temp_directory_path() / "zmarlo_platform_test";
    std::filesystem::create_directories(dir);
    auto path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Each failure case maps to its own DOS error number: a missing folder gives path_not_found, a
// missing file in an existing folder gives file_not_found, and opening a folder itself gives
// access_denied.
TEST(Files, OpenReportsDosErrorNumbers) {
    platform::File f;
    EXPECT_EQ(f.open("/nonexistent-zmarlo-dir/x.gmp"), platform::dos::path_not_found);
    auto existing = temp_file("a.bin", "abc");
    auto dir = std::filesystem::path(existing).parent_path().string();
    EXPECT_EQ(f.open(dir + "/missing.bin"), platform::dos::file_not_found);
    EXPECT_EQ(f.open(dir), platform::dos::access_denied);
    EXPECT_FALSE(f.is_open());
}

TEST(Files, ReadsCountPositionAndEnd) {
    platform::File f;
    ASSERT_EQ(f.open(temp_file("b.bin", "hello")), 0);
    EXPECT_EQ(f.size(), 5);
    char buf[8] = {};
    // "hello" holds five bytes, so after reading two the position is 2 and three bytes remain,
    // which is why eof is still false.
    EXPECT_EQ(f.read_exact(buf, 2), 0);
    EXPECT_EQ(f.position(), 2);
    EXPECT_FALSE(f.eof());
    std::size_t got = 0;
    // Asking read for 8 bytes with only 3 left still returns 0 and reports the short count in
    // `got`; the shortfall is not an error for read, unlike read_exact.
    EXPECT_EQ(f.read(buf, 8, got), 0);
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(f.eof());
    // seek(1) moves back to the second byte, which leaves "ello".
    EXPECT_EQ(f.seek(1), 0);
    EXPECT_EQ(f.read_exact(buf, 5), platform::dos::disk_read_error);  // only 4 bytes are left
    f.close();
    // After close, read returns file_not_open instead of reading.
    EXPECT_EQ(f.read(buf, 1, got), platform::dos::file_not_open);
}

// Handlers added later run first. runtime_error never returns: with halting set to throw, it
// raises Halted carrying the exit code.
TEST(Ending, ChainRunsNewestFirstBeforeTheStopIsReported) {
    std::vector<int> order;
    platform::add_exit_handler([&] { order.push_back(1); });
    platform::add_exit_handler([&] { order.push_back(2); });
    try {
        platform::runtime_error(100);
        FAIL() << "runtime_error returned";
    } catch (const platform::Halted& h) {
        EXPECT_EQ(h.exit_code, 100);
    }
    // This check comes after the catch, so both handlers had already run by the time the stop
    // reached the test.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    platform::run_exit_chain();  // already empty: nothing runs twice
    EXPECT_EQ(order.size(), 2u);
}

// A global, so that the plain function `record` can be installed as the decoder; each test that
// uses it clears it first.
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
    // Extended keys arrive prefixed with 0xE0, and a release is the make code plus 0x80: 0x39
    // becomes 0xB9, and the grey up arrow becomes E0 C8.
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
    // Some names share a make code and differ only in the extended flag: kp8 and up share 0x48,
    // kp0 and insert share 0x52, and kpdot and delete share 0x53.
    for (const auto& c : cases) {
        auto k = platform::key_by_name(c.name);
        EXPECT_EQ(k.make, c.make) << c.name;
        EXPECT_EQ(k.extended, c.extended) << c.name;
    }
    // An unknown name yields make code 0, which the next test uses as its "not known" signal.
    EXPECT_EQ(platform::key_by_name("nokey").make, 0);
}

// Every name the usage text lists is one the script language takes (ranges such as kp0-kp9 included).
TEST(KeyBytes, EveryListedKeyNameIsKnown) {
    std::istringstream words(platform::key_names());
    int names = 0;
    for (std::string w; words >> w;) {
        std::vector<std::string> expanded{w};
        // Range words in the usage text are replaced by names that must exist: kp0-kp9 in full,
        // and the other ranges by a sample that includes both ends.
        if (w == "kp0-kp9") expanded = {"kp0", "kp1", "kp2", "kp3", "kp4", "kp5", "kp6", "kp7", "kp8", "kp9"};
        if (w == "a-z") expanded = {"a", "q", "z", "m"};
        if (w == "0-9") expanded = {"0", "5", "9"};
        if (w == "f1-f10") expanded = {"f1", "f9", "f10"};
        for (const auto& name : expanded) {
            EXPECT_NE(platform::key_by_name(name).make, 0) << name;
            ++names;
        }
    }
    // Every expanded name is counted, so an empty or truncated list fails here even when each name
    // it does contain is known.
    EXPECT_GT(names, 30);
}

TEST(Display, ModeSwitchClearsPageOneUnlessAskedToKeepIt) {
    platform::set_video_mode(platform::mode_13h);
    platform::screen()[123] = 7;
    // With the keep flag the mode is set but page memory survives, and video_mode reports the bare
    // mode without the flag.
    platform::set_video_mode(platform::mode_13h | platform::mode_keep_memory);
    EXPECT_EQ(platform::video_mode(), platform::mode_13h);
    EXPECT_EQ(platform::screen()[123], 7);
    platform::set_video_mode(platform::mode_13h);
    EXPECT_EQ(platform::screen()[123], 0);
    platform::set_video_mode(platform::mode_text);
    EXPECT_EQ(platform::video_mode(), platform::mode_text);
}

TEST(Display, HeadlessRetraceAndFramesRunOnVirtualTime) {
    uint64_t before = platform::milliseconds();
    for (int i = 0; i < 70; ++i) platform::wait_retrace();
    uint64_t after = platform::milliseconds();
    // At 70 retraces a second, each wait advances the clock by about 14.3 ms.
    EXPECT_NEAR(static_cast<double>(after - before), 1000.0, 20.0);  // 70 retraces are one second
}

}  // namespace
