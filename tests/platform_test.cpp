// The platform layer's own promises: DOS error numbers, the exit chain order, key bytes, pacing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

std::string temp_file(const std::string& name, const std::string& bytes) {
    auto dir = std::filesystem::temp_directory_path() / "zmarlo_platform_test";
    std::filesystem::create_directories(dir);
    auto path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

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
    EXPECT_EQ(f.read_exact(buf, 2), 0);
    EXPECT_EQ(f.position(), 2);
    EXPECT_FALSE(f.eof());
    std::size_t got = 0;
    EXPECT_EQ(f.read(buf, 8, got), 0);
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(f.seek(1), 0);
    EXPECT_EQ(f.read_exact(buf, 5), platform::dos::disk_read_error);  // only 4 bytes are left
    f.close();
    EXPECT_EQ(f.read(buf, 1, got), platform::dos::file_not_open);
}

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
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    platform::run_exit_chain();  // already empty: nothing runs twice
    EXPECT_EQ(order.size(), 2u);
}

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
                 {"minus", 0x0C, false}, {"plus", 0x0D, false}, {"m", 0x32, false}};
    for (const auto& c : cases) {
        auto k = platform::key_by_name(c.name);
        EXPECT_EQ(k.make, c.make) << c.name;
        EXPECT_EQ(k.extended, c.extended) << c.name;
    }
    EXPECT_EQ(platform::key_by_name("nokey").make, 0);
}

TEST(Display, ModeSwitchClearsPageOneUnlessAskedToKeepIt) {
    platform::set_video_mode(platform::mode_13h);
    platform::screen()[123] = 7;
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
    EXPECT_NEAR(static_cast<double>(after - before), 1000.0, 20.0);  // 70 retraces are one second
}

}  // namespace
