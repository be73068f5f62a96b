// The display: mode switches, virtual-time retraces and the screenshot key.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/platform.h"
#include "test_support.h"

namespace {

// Writing a pixel and then setting mode 13h again with mode_keep_memory must keep the pixel, and
// video_mode() must report the mode without the keep flag. A plain set of the same mode afterwards
// clears it to 0.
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

// On virtual time each retrace moves milliseconds() on by about 14.3 ms, so 70 of them land near
// 1000 ms.
TEST(Display, HeadlessRetraceAndFramesRunOnVirtualTime) {
    uint64_t before = platform::milliseconds();
    for (int i = 0; i < 70; ++i) platform::wait_retrace();
    uint64_t after = platform::milliseconds();
    EXPECT_NEAR(static_cast<double>(after - before), 1000.0, 20.0);  // 70 retraces are one second
}

// The pixels of a PNG as this game writes them (one IDAT, no filters, RGBA): width, height and pixels.
bool read_own_png(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba) {
    std::string bytes;
    // 33 bytes covers the 8-byte signature plus the whole IHDR chunk (4 length + 4 type + 13 data
    // + 4 CRC). Bytes 1 to 3 of the signature spell PNG.
    if (!platform::read_whole_file(path, bytes) || bytes.size() < 33 || bytes.compare(1, 3, "PNG") != 0) return false;
    auto be32 = [&](std::size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    // Width and height are the first two big-endian fields of the IHDR data, at offsets 16 and 20.
    w = int(be32(16));
    h = int(be32(20));
    const std::size_t idat = bytes.find("IDAT");
    if (idat == std::string::npos) return false;
    // A chunk's length is stored in the four bytes just before its type.
    const uint32_t len = be32(idat - 4);
    // Each row is one filter byte plus 4 bytes per pixel: 320 wide gives 1281 bytes a row, so 200
    // rows give 256200.
    std::vector<uint8_t> raw(std::size_t(h) * (4 * w + 1));
    uLongf raw_len = raw.size();
    if (uncompress(raw.data(), &raw_len, reinterpret_cast<const Bytef*>(bytes.data() + idat + 4), len) != Z_OK)
        return false;
    rgba.clear();
    // Each row's leading filter byte is dropped, which reads the pixels right only when that
    // filter is 0.
    for (int y = 0; y < h; ++y) rgba.insert(rgba.end(), raw.begin() + y * (4 * w + 1) + 1, raw.begin() + (y + 1) * (4 * w + 1));
    return true;
}

TEST(Display, ScreenshotKeySavesTheShownPictureUnderANewNameInThePicturesFolder) {
    zm_test::TempDir dir;
    const char* old_pictures = std::getenv("XDG_PICTURES_DIR");
    const std::string saved_pictures = old_pictures ? old_pictures : "";
    // Pointing the pictures folder at the temporary directory makes the screenshots land where the
    // test can look.
    setenv("XDG_PICTURES_DIR", dir.path.c_str(), 1);

    platform::set_video_mode(platform::mode_13h);
    // At 320 bytes a row, offset 321 is row 1, column 1.
    platform::screen()[321] = 5;                 // pixel (1, 1)
    // The 6-bit DAC values are scaled to 0..255, so 63 becomes 255 and 32 becomes 130, as checked
    // below.
    platform::set_dac_entry(5, 63, 0, 32);       // as the brightness control leaves it
    const std::string first = platform::take_screenshot();
    const std::string second = platform::take_screenshot();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second) << "two in the same second do not overwrite each other";
    EXPECT_EQ(std::filesystem::path(first).parent_path(), dir.path / "zmarlo");
    EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("zmarlo-", 0), 0u);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(read_own_png(first, w, h, rgba));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 4 * 321, rgba.begin() + 4 * 322),
              (std::vector<uint8_t>{255, 0, 130, 255}));

    // A relative folder is not a folder to trust; HOME's Pictures is used instead. A folder that cannot
    // be made gives no file and the game goes on.
    setenv("XDG_PICTURES_DIR", "relative/pics", 1);
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";
    setenv("HOME", (dir.path / "home").c_str(), 1);
    const std::string in_home = platform::take_screenshot();
    EXPECT_EQ(std::filesystem::path(in_home).parent_path(), dir.path / "home" / "Pictures" / "zmarlo");
    // A plain file named blocked stands where the folder would go, so the folder cannot be made.
    dir.write("blocked", {1});
    setenv("XDG_PICTURES_DIR", (dir.path / "blocked").c_str(), 1);
    EXPECT_EQ(platform::take_screenshot(), "");

    // The text screens are not pictures.
    platform::set_video_mode(platform::mode_text);
    setenv("XDG_PICTURES_DIR", dir.path.c_str(), 1);
    EXPECT_EQ(platform::take_screenshot(), "");

    // The environment is restored so later tests see the variables as they were.
    if (old_home) setenv("HOME", saved_home.c_str(), 1);
    if (old_pictures) setenv("XDG_PICTURES_DIR", saved_pictures.c_str(), 1);
    else unsetenv("XDG_PICTURES_DIR");
}

}  // namespace
