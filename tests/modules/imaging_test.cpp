// The PCX loader: run-length decoding into the active page, pieces of 32767 bytes, the palette at the end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/imaging.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"
#include "test_support.h"

using namespace vgakern;
using imaging::LOADPCX;
using imaging::RGB256;

namespace {

using zm_test::TempDir;

// A picture file: the 128-byte header, the encoded pixels, the marker and a palette of 8-bit components.
std::vector<uint8_t> pcx(const std::vector<uint8_t>& encoded, uint8_t version = 5, uint8_t marker = 12,
                         uint8_t component = 0) {
    std::vector<uint8_t> file(128 + encoded.size() + 769, 0);
    file[0] = 10;
    file[1] = version;
    std::copy(encoded.begin(), encoded.end(), file.begin() + 128);
    const std::size_t marker_at = 128 + encoded.size();
    file[marker_at] = marker;
    for (std::size_t i = 0; i < 768; ++i)
        file[marker_at + 1 + i] = component ? component : static_cast<uint8_t>(i);
    return file;
}

class Pcx : public ::testing::Test {
protected:
    void SetUp() override {
        init_vgakern();
        OPENMODE(3);
        RGB256.fill({1, 2, 3});
    }
    void TearDown() override { CLOSEMODE(); }
    TempDir dir;
};

bool untouched_palette() {
    return std::all_of(RGB256.begin(), RGB256.end(),
                       [](const RGBTYPE& c) { return c.RED == 1 && c.GREEN == 2 && c.BLUE == 3; });
}

}  // namespace

TEST_F(Pcx, DecodesRunsAndLiteralsIntoTheActivePage) {
    // C3 07: three of 7; 05: one 5; C1 C5: one C5; C0 07: nothing; 09: one 9.
    const auto file = dir.write("a.pcx", pcx({0xC3, 0x07, 0x05, 0xC1, 0xC5, 0xC0, 0x07, 0x09}));
    SETPAGEACTIVE(3);
    EXPECT_EQ(LOADPCX(file), 0);
    const std::vector<uint8_t> expected = {7, 7, 7, 5, 0xC5, 9, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), PAGES[3]));
    EXPECT_TRUE(std::all_of(PAGES[3] + 6, PAGES[3] + 64000, [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(PAGES[1], PAGES[1] + 64000, [](uint8_t v) { return v == 0; }));

    // 8-bit components become 6-bit: 255 and 252 give 63, 3 gives 0.
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(RGB256.data());
    for (auto [index, value] : std::vector<std::pair<int, int>>{{255, 63}, {252, 63}, {3, 0}, {128, 32}})
        EXPECT_EQ(raw[index], value) << index;
    // The DAC is the caller's business.
    EXPECT_EQ(platform::dac()[3 * 255], VGADEF[255].RED);
}

TEST_F(Pcx, ACountAtThePieceEndIsCarriedOver) {
    // The first piece is 32767 bytes of pixel data; its last byte is a run count, the value opens the next.
    std::vector<uint8_t> encoded;
    for (int i = 0; i < 32766; ++i) encoded.push_back(static_cast<uint8_t>(i % 0xC0));
    encoded.push_back(0xC4);
    encoded.push_back(0x21);
    encoded.push_back(0x05);
    const auto file = dir.write("split.pcx", pcx(encoded));
    EXPECT_EQ(LOADPCX(file), 0);
    const uint8_t* page = PAGES[1];
    EXPECT_EQ(page[32765], 32765 % 0xC0);
    for (int i = 32766; i < 32770; ++i) EXPECT_EQ(page[i], 0x21) << i;
    EXPECT_EQ(page[32770], 0x05);
    EXPECT_EQ(page[32771], 0);
}

TEST_F(Pcx, VersionMarkerAndMissingFile) {
    for (uint8_t version : {0, 1, 3, 4}) {
        SCOPED_TRACE(int{version});
        EXPECT_EQ(LOADPCX(dir.write("old.pcx", pcx({0xC5, 0x09}, version))), 1);
        EXPECT_EQ(PAGES[1][0], 0);
        EXPECT_TRUE(untouched_palette());
    }

    // No marker: the picture is drawn, the palette is not taken.
    EXPECT_EQ(LOADPCX(dir.write("nomark.pcx", pcx({0xC5, 0x09}, 5, 11))), 255);
    EXPECT_EQ(PAGES[1][4], 9);
    EXPECT_TRUE(untouched_palette());

    EXPECT_EQ(LOADPCX((dir.path / "missing.pcx").string()), 2);
    EXPECT_EQ(LOADPCX((dir.path / "no" / "such.pcx").string()), 3);
    EXPECT_TRUE(untouched_palette());

    // Later versions read as 5.
    EXPECT_EQ(LOADPCX(dir.write("v6.pcx", pcx({0x01}, 6, 12, 255))), 0);
    EXPECT_EQ(RGB256[0].RED, 63);
}

TEST_F(Pcx, DamagedFilesStayInsideThePage) {
    // 126000 decoded pixels: the page takes 64000, the rest is dropped.
    std::vector<uint8_t> big;
    for (int i = 0; i < 2000; ++i) {
        big.push_back(0xFF);
        big.push_back(static_cast<uint8_t>(i < 1100 ? 9 : 4));
    }
    SETPAGEACTIVE(2);
    EXPECT_EQ(LOADPCX(dir.write("big.pcx", pcx(big))), 0);
    EXPECT_TRUE(std::all_of(PAGES[2], PAGES[2] + 64000, [](uint8_t v) { return v == 9; }));
    EXPECT_EQ(RGB256[1].RED, 3 >> 2);

    // Too short for a palette: no marker, nothing decoded past the file.
    EXPECT_EQ(LOADPCX(dir.write("tiny.pcx", std::vector<uint8_t>(300, 5))), 255);
    EXPECT_EQ(LOADPCX(dir.write("header.pcx", {10, 5})), 255);

    // Too short for the two header bytes: a run-time error, the exit chain first.
    bool chain_ran = false;
    platform::add_exit_handler([&] { chain_ran = true; });
    try {
        LOADPCX(dir.write("one.pcx", {10}));
        ADD_FAILURE() << "no stop";
    } catch (const platform::Halted& h) {
        EXPECT_EQ(h.exit_code, 100);
    }
    EXPECT_TRUE(chain_ran);
}
