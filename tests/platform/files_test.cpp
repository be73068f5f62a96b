// The game's files: DOS error numbers on open, and reads that count, move and find the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"

namespace {

// Writes the bytes into a file of this name under one shared folder in the system temp directory,
// making the folder first and overwriting any earlier file; the stream is a temporary, so it is
// closed and flushed before the path is returned.
std::string temp_file(const std::string& name, const std::string& bytes) {
    auto dir = std::filesystem::temp_directory_path() / "zmarlo_platform_test";
    std::filesystem::create_directories(dir);
    auto path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(Files, OpenReportsDosErrorNumbers) {
    platform::File f;
    // A missing parent folder gives path_not_found, while a missing file inside an existing folder
    // gives file_not_found.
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
    // Traced on "hello": two bytes leave the position at 2 with three bytes to go, so the
    // following read of up to 8 succeeds with got set to 3 and reaches the end.
    EXPECT_EQ(f.read_exact(buf, 2), 0);
    EXPECT_EQ(f.position(), 2);
    EXPECT_FALSE(f.eof());
    std::size_t got = 0;
    EXPECT_EQ(f.read(buf, 8, got), 0);
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(f.seek(1), 0);
    // read_exact treats a short read as a failure, where read returns 0 and reports the count
    // instead.
    EXPECT_EQ(f.read_exact(buf, 5), platform::dos::disk_read_error);  // only 4 bytes are left
    f.close();
    // After close a read reports file_not_open, not a read of zero bytes.
    EXPECT_EQ(f.read(buf, 1, got), platform::dos::file_not_open);
}

}  // namespace
