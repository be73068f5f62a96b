// The graphics kernel: pages and primitives, image blits, sprite banks, palettes and fades.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "vgakern/vgakern.h"
#include "test_support.h"

using namespace vgakern;

namespace {

using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;

class Kernel : public ::testing::Test {
protected:
    void SetUp() override {
        init_vgakern();
        platform::set_video_mode(platform::mode_text);
        VIDSET = true;
        OPENMODE(3);
    }
    void TearDown() override {
        CLOSEMODE();
        dac_watch = nullptr;
    }

    // Every pixel of the active page that is not 0.
    static Pixels painted(const uint8_t* page = SCN) {
        Pixels out;
        for (int i = 0; i < 64000; ++i)
            if (page[i]) out.insert({i % 320, i / 320});
        return out;
    }
    static uint8_t at(int x, int y, const uint8_t* page = SCN) { return page[y * 320 + x]; }
};

IMAGE image_of(uint16_t w, uint16_t h, std::vector<uint8_t> pixels) {
    EXPECT_EQ(pixels.size(), std::size_t{w} * h);
    return IMAGE(w, h, pixels.data());
}

using zm_test::TempDir;

}  // namespace

TEST(KernelArithmetic, PtAndBuffsizeWrapAt16Bits) {
    EXPECT_EQ(PT(319, 199), 63999);
    EXPECT_EQ(PT(0, 0), 0);
    EXPECT_EQ(PT(-1, 0), 65535);
    EXPECT_EQ(PT(0, 205), 64);  // 65600 kept to 16 bits
    EXPECT_EQ(BUFFSIZE(115, 48), 5524);
    EXPECT_EQ(BUFFSIZE(0, 7), 4);
    EXPECT_EQ(BUFFSIZE(300, 300), 24468);  // 90004 kept to 16 bits
    EXPECT_EQ(BUFFSIZE(-1, -1), 5);        // FFFFh x FFFFh + 4 kept to 16 bits
}

TEST_F(Kernel, OpenModeSwitchesAndCloseModeRestores) {
    EXPECT_EQ(platform::video_mode(), platform::mode_13h);
    EXPECT_EQ(PREVMODE, platform::mode_text);
    EXPECT_EQ(MAXPAGE, 3);
    EXPECT_EQ(CRPG, 1);
    EXPECT_EQ(SCN, platform::screen());
    ASSERT_NE(PAGES[2], nullptr);
    ASSERT_NE(PAGES[3], nullptr);
    EXPECT_EQ(PAGES[4], nullptr);
    EXPECT_TRUE(painted(PAGES[2]).empty());
    EXPECT_TRUE(painted(PAGES[3]).empty());
    EXPECT_TRUE(std::equal(VGADEF.begin(), VGADEF.end(), reinterpret_cast<const RGBTYPE*>(platform::dac()),
                           [](const RGBTYPE& a, const RGBTYPE& b) {
                               return a.RED == b.RED && a.GREEN == b.GREEN && a.BLUE == b.BLUE;
                           }));

    SETPAGEACTIVE(2);
    CLOSEMODE();
    EXPECT_EQ(platform::video_mode(), platform::mode_text);
    EXPECT_EQ(MAXPAGE, 1);
    EXPECT_EQ(PAGES[2], nullptr);
    EXPECT_EQ(SCN, platform::screen());  // never left on a freed page
    SETPAGEACTIVE(2);                    // not open: ignored
    EXPECT_EQ(CRPG, 1);
    PCOPY(1, 2);
    OPENMODE(3);
}

TEST_F(Kernel, OpenModeOfOnePageAndKeptVideoMemory) {
    CLOSEMODE();
    OPENMODE(1);
    EXPECT_EQ(MAXPAGE, 1);
    for (int d = 2; d <= MAXPAGES; ++d) EXPECT_EQ(PAGES[d], nullptr);
    CLOSEMODE();

    // Without clearing, the off-screen pages start as copies of what the screen held.
    platform::screen()[12345] = 77;
    VIDSET = false;
    OPENMODE(3);
    EXPECT_EQ(platform::video_mode(), platform::mode_13h);
    EXPECT_EQ(at(12345 % 320, 12345 / 320, PAGES[2]), 77);
    EXPECT_EQ(at(12345 % 320, 12345 / 320, PAGES[3]), 77);
}

TEST_F(Kernel, DefaultPaletteTextColoursAndHueOrder) {
    const std::vector<std::pair<int, RGBTYPE>> known = {
        {0, {0, 0, 0}},     {1, {0, 0, 42}},     {6, {42, 21, 0}},    {7, {42, 42, 42}},  {8, {21, 21, 21}},
        {14, {63, 63, 21}}, {15, {63, 63, 63}},  {16, {0, 0, 0}},     {17, {0, 0, 35}},   {22, {35, 15, 0}},
        {23, {35, 35, 35}}, {112, {28, 28, 28}}, {113, {0, 0, 63}},   {118, {63, 44, 0}}, {119, {63, 63, 63}},
    };
    for (const auto& [index, c] : known) {
        SCOPED_TRACE(index);
        EXPECT_EQ(VGADEF[index].RED, c.RED);
        EXPECT_EQ(VGADEF[index].GREEN, c.GREEN);
        EXPECT_EQ(VGADEF[index].BLUE, c.BLUE);
    }
    for (const auto& c : VGADEF) EXPECT_TRUE(c.RED < 64 && c.GREEN < 64 && c.BLUE < 64);
}

TEST_F(Kernel, PsetOnlyOnTheScreen) {
    for (auto [x, y] : std::vector<Pixel>{{320, 0}, {-1, 5}, {0, 200}, {-32768, 0}, {0, 32767}}) PSET(x, y, 9);
    EXPECT_TRUE(painted().empty());
    PSET(319, 199, 9);
    EXPECT_EQ(SCN[63999], 9);
}

TEST_F(Kernel, BarSwapsAndClampsEachCorner) {
    auto block = [](int x1, int y1, int x2, int y2) {
        Pixels out;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) out.insert({x, y});
        return out;
    };
    const struct {
        int16_t x1, y1, x2, y2;
        Pixels expected;
    } cases[] = {
        {5, 5, 10, 10, block(5, 5, 10, 10)},
        {10, 10, 5, 5, block(5, 5, 10, 10)},
        {-5, 190, 400, 250, block(0, 190, 319, 199)},
        {-10, -10, -5, -5, block(0, 0, 0, 0)},  // squashed onto the corner, still paints
        {400, 300, 500, 400, block(319, 199, 319, 199)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
        std::fill_n(SCN, 64000, 0);
        BAR(c.x1, c.y1, c.x2, c.y2, 4);
        EXPECT_EQ(painted(), c.expected);
    }
}

TEST_F(Kernel, LinePlotsTheseExactPixels) {
    const struct {
        int16_t x1, y1, x2, y2;
        Pixels expected;
    } cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {0, 3, 6, 0, {{0, 3}, {1, 2}, {2, 2}, {3, 1}, {4, 1}, {5, 0}, {6, 0}}},
        {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {3, 3, 3, 3, {{3, 3}}},
        {4, 9, 4, 2, {{4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}, {4, 8}, {4, 9}}},
        {7, 1, 2, 1, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
        // Not clipped to the rectangle: a run past column 319 goes on in the next row.
        {317, 0, 322, 0, {{317, 0}, {318, 0}, {319, 0}, {0, 1}, {1, 1}, {2, 1}}},
        // But never outside the page.
        {317, 199, 330, 199, {{317, 199}, {318, 199}, {319, 199}}},
        {5, -3, 5, 1, {{5, 0}, {5, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
        std::fill_n(SCN, 64000, 0);
        LINE(c.x1, c.y1, c.x2, c.y2, 12);
        EXPECT_EQ(painted(), c.expected);
    }
    // Far off the page in every direction: nothing written out of bounds.
    LINE(-3000, -2000, 3000, 2000, 1);
    LINE(-100, 500, 500, -100, 1);
    LINE(32767, 0, -32768, 0, 1);
}

TEST_F(Kernel, PagesAreSeparateAndPcopyCopiesAll) {
    SETPAGEACTIVE(2);
    BAR(0, 0, 319, 199, 3);
    PSET(10, 10, 8);
    EXPECT_TRUE(painted(PAGES[1]).empty());
    PCOPY(2, 3);
    EXPECT_TRUE(std::equal(PAGES[2], PAGES[2] + 64000, PAGES[3]));
    PCOPY(2, 7);  // not open: nothing happens
    SETPAGEACTIVE(9);
    EXPECT_EQ(CRPG, 2);
}

TEST_F(Kernel, FastputPlacesRowsAndFillsThePage) {
    IMAGE dot = image_of(1, 1, {5});
    FASTPUT(319, 199, dot);
    EXPECT_EQ(SCN[63999], 5);
    EXPECT_EQ(painted().size(), 1u);

    std::vector<uint8_t> all(64000);
    for (int i = 0; i < 64000; ++i) all[i] = static_cast<uint8_t>(i * 7 + 1);
    IMAGE full(320, 200, all.data());
    FASTPUT(0, 0, full);
    EXPECT_TRUE(std::equal(all.begin(), all.end(), SCN));
}

TEST_F(Kernel, FbitdrawSkipsColourZero) {
    IMAGE blank = image_of(3, 2, {0, 0, 0, 0, 0, 0});
    BAR(0, 0, 319, 199, 9);
    FBITDRAW(4, 4, blank);
    EXPECT_EQ(painted().size(), 64000u);
    EXPECT_TRUE(std::all_of(SCN, SCN + 64000, [](uint8_t v) { return v == 9; }));

    IMAGE mixed = image_of(3, 2, {1, 0, 2, 0, 3, 0});
    FBITDRAW(4, 4, mixed);
    EXPECT_EQ(at(4, 4), 1);
    EXPECT_EQ(at(5, 4), 9);
    EXPECT_EQ(at(6, 4), 2);
    EXPECT_EQ(at(4, 5), 9);
    EXPECT_EQ(at(5, 5), 3);
    EXPECT_EQ(at(6, 5), 9);

    // Without zeros it is FASTPUT.
    IMAGE solid = image_of(3, 2, {1, 2, 3, 4, 5, 6});
    SETPAGEACTIVE(2);
    FBITDRAW(100, 50, solid);
    SETPAGEACTIVE(3);
    FASTPUT(100, 50, solid);
    EXPECT_TRUE(std::equal(PAGES[2], PAGES[2] + 64000, PAGES[3]));

    // Wide rows, zeros anywhere: every pixel as the rule says.
    std::vector<uint8_t> wide(37 * 3);
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = (i * 5) % 3 == 0 || i % 11 == 0 ? 0 : 0x80 + i;
    SETPAGEACTIVE(2);
    for (int i = 0; i < 64000; ++i) PAGES[2][i] = static_cast<uint8_t>(i % 200 + 1);
    std::vector<uint8_t> before(PAGES[2], PAGES[2] + 64000);
    FBITDRAW(101, 7, IMAGE(37, 3, wide.data()));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool inside = x >= 101 && x < 138 && y >= 7 && y < 10;
            const uint8_t v = inside ? wide[(y - 7) * 37 + x - 101] : 0;
            ASSERT_EQ(at(x, y, PAGES[2]), v ? v : before[y * 320 + x]) << x << "," << y;
        }

    // A word corner that stands for a small negative x lands where 320*y + x says.
    SETPAGEACTIVE(1);
    std::fill_n(SCN, 64000, 0);
    FBITDRAW(65535, 10, solid);  // x = -1
    EXPECT_EQ(at(319, 9), 1);
    EXPECT_EQ(at(0, 10), 2);
    EXPECT_EQ(at(319, 10), 4);
}

TEST_F(Kernel, FastwputCopiesInPairs) {
    IMAGE even = image_of(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    SETPAGEACTIVE(2);
    FASTWPUT(30, 40, even);
    SETPAGEACTIVE(3);
    FASTPUT(30, 40, even);
    EXPECT_TRUE(std::equal(PAGES[2], PAGES[2] + 64000, PAGES[3]));

    // An odd width is read one pixel narrower.
    SETPAGEACTIVE(1);
    IMAGE odd = image_of(3, 2, {1, 2, 3, 4, 5, 6});
    FASTWPUT(10, 20, odd);
    EXPECT_EQ(painted(), (Pixels{{10, 20}, {11, 20}, {10, 21}, {11, 21}}));
    EXPECT_EQ(at(10, 20), 1);
    EXPECT_EQ(at(11, 20), 2);
    EXPECT_EQ(at(10, 21), 3);
    EXPECT_EQ(at(11, 21), 4);
}

TEST_F(Kernel, FastwmatteCopiesEvenSpans) {
    for (int i = 0; i < 64000; ++i) PAGES[2][i] = static_cast<uint8_t>(i % 251 + 1);
    FASTWMATTE(14, 155, 63, 178, PAGES[2], PAGES[1]);
    const Pixels got = painted(PAGES[1]);
    EXPECT_EQ(got.size(), 50u * 24u);
    EXPECT_EQ(*got.begin(), Pixel(14, 155));
    EXPECT_EQ(*got.rbegin(), Pixel(63, 178));
    for (const auto& [x, y] : got) EXPECT_EQ(at(x, y, PAGES[1]), at(x, y, PAGES[2]));

    std::fill_n(PAGES[1], 64000, 0);
    FASTWMATTE(0, 0, 2, 0, PAGES[2], PAGES[1]);  // odd span: column 2 stays
    EXPECT_EQ(painted(PAGES[1]), (Pixels{{0, 0}, {1, 0}}));

    std::fill_n(PAGES[1], 64000, 0);
    FASTWMATTE(5, 5, 4, 9, PAGES[2], PAGES[1]);  // empty spans copy nothing
    FASTWMATTE(5, 9, 6, 5, PAGES[2], PAGES[1]);
    EXPECT_TRUE(painted(PAGES[1]).empty());
}

// Images and rectangles that leave the page: the wrap into the next row is kept, the page end is not crossed,
// and a damaged image is never read past its buffer.
TEST_F(Kernel, BlitsStayInsideThePageAndTheImage) {
    std::vector<uint8_t> sixteen(256, 6);
    IMAGE tile(16, 16, sixteen.data());
    FASTPUT(310, 195, tile);
    EXPECT_EQ(at(310, 195), 6);
    EXPECT_EQ(at(319, 195), 6);
    EXPECT_EQ(at(5, 196), 6);   // the row's tail in the next row
    EXPECT_EQ(at(6, 196), 0);
    EXPECT_EQ(at(319, 199), 6);
    FBITDRAW(300, 190, tile);
    FASTWPUT(-8, -8, tile);
    EXPECT_EQ(at(0, 0), 6);
    EXPECT_EQ(at(7, 7), 6);
    EXPECT_EQ(at(8, 7), 0);
    FASTPUT(0, 32000, tile);
    FBITDRAW(0, 40000, tile);
    FASTWMATTE(0, 190, 319, 260, PAGES[2], PAGES[1]);
    FASTWMATTE(-400, -10, 20, 3, PAGES[2], PAGES[1]);

    // A 300 x 300 claim whose word block size wrapped to 24468 bytes holds 24464 pixels.
    std::vector<uint8_t> layout(24468, 7);
    layout[0] = 300 & 0xFF;
    layout[1] = 300 >> 8;
    layout[2] = 300 & 0xFF;
    layout[3] = 300 >> 8;
    IMAGE wrapped(std::move(layout));
    ASSERT_EQ(wrapped.pixel_bytes(), 24464u);
    std::fill_n(SCN, 64000, 0);
    FASTPUT(0, 0, wrapped);
    // 81 whole rows of 300 and 164 bytes of the 82nd, each row 320 apart.
    EXPECT_EQ(at(299, 80), 7);
    EXPECT_EQ(at(163, 81), 7);
    EXPECT_EQ(at(164, 81), 0);
    EXPECT_EQ(at(0, 82), 0);
    FBITDRAW(0, 0, wrapped);
    FASTWPUT(0, 0, wrapped);
    IMAGE header_only(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF});
    FASTPUT(0, 0, header_only);
    FBITDRAW(0, 0, header_only);
    FASTWPUT(0, 0, header_only);
}

TEST_F(Kernel, LoadvspReadsRecordsInOrder) {
    TempDir dir;
    const auto two = dir.write("two.vsp", {2, 0, 1, 0, 1, 2, 1, 0, 2, 0, 3, 4});
    std::array<PIMAGE, 4> bank;
    EXPECT_EQ(LOADVSP(two, bank), 0);
    EXPECT_EQ(VSPCNT, 2);
    ASSERT_TRUE(bank[0] && bank[1]);
    EXPECT_EQ(bank[0]->bytes, (std::vector<uint8_t>{2, 0, 1, 0, 1, 2}));
    EXPECT_EQ(bank[1]->bytes, (std::vector<uint8_t>{1, 0, 2, 0, 3, 4}));
    EXPECT_FALSE(bank[2]);

    // Empty records are legal; a second bank replaces the count and leaves the first alone.
    std::array<PIMAGE, 4> other;
    EXPECT_EQ(LOADVSP(dir.write("zero.vsp", {0, 0, 9, 0, 5, 0, 0, 0}), other), 0);
    EXPECT_EQ(VSPCNT, 2);
    EXPECT_EQ(other[0]->bytes.size(), 4u);
    EXPECT_EQ(other[1]->bytes.size(), 4u);
    EXPECT_EQ(bank[1]->bytes, (std::vector<uint8_t>{1, 0, 2, 0, 3, 4}));

    EXPECT_EQ(LOADVSP(dir.write("empty.vsp", {}), other), 0);
    EXPECT_EQ(VSPCNT, 0);
}

TEST_F(Kernel, LoadvspFailures) {
    TempDir dir;
    std::array<PIMAGE, 3> bank;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int16_t result;
        uint16_t count;
    } cases[] = {
        // Cut inside the pixels: the record is kept and counted.
        {"short.vsp", {2, 0, 2, 0, 1, 2, 3}, 100, 1},
        // Cut inside a header: no record for it.
        {"header.vsp", {1, 0, 1, 0, 5, 3, 0}, 100, 1},
        // More records than the bank holds: the bank is filled and the rest left unread.
        {"many.vsp", {1, 0, 1, 0, 1, 1, 0, 1, 0, 2, 1, 0, 1, 0, 3, 1, 0, 1, 0, 4}, 100, 3},
        // The largest claim, FFFFh x FFFFh, is a 5-byte block: one pixel.
        {"widest.vsp", {0xFF, 0xFF, 0xFF, 0xFF, 8}, 0, 1},
        // A block size that wrapped below the header's own 4 bytes reads no pixels.
        {"wrap.vsp", {0xFE, 0xFF, 1, 0, 1, 0, 1, 0, 9}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& b : bank) b.reset();
        EXPECT_EQ(LOADVSP(dir.write(c.name, c.bytes), bank), c.result);
        EXPECT_EQ(VSPCNT, c.count);
        for (uint16_t i = 0; i < c.count; ++i) EXPECT_TRUE(bank[i]);
    }
    EXPECT_EQ(bank[0]->width(), 0xFFFE);
    EXPECT_EQ(bank[0]->pixel_bytes(), 0u);
    EXPECT_EQ(bank[1]->pixels()[0], 9);
    FASTPUT(0, 0, *bank[0]);

    for (auto& b : bank) b.reset();
    LOADVSP(dir.write("short.vsp", {2, 0, 2, 0, 1, 2, 3}), bank);
    EXPECT_EQ(bank[0]->bytes, (std::vector<uint8_t>{2, 0, 2, 0, 1, 2, 3, 0}));

    EXPECT_EQ(LOADVSP((dir.path / "missing.vsp").string(), bank), 2);
    EXPECT_EQ(VSPCNT, 0);
}

namespace {
std::vector<RGBLIST> uploads;
void record(const RGBLIST& p) { uploads.push_back(p); }
}  // namespace

TEST_F(Kernel, FadeStepsAreExact) {
    RGBLIST target{};
    target[0] = {63, 63, 63};
    target[1] = {10, 20, 30};
    RGBLIST work{};
    dac_watch = record;

    uploads.clear();
    FADEIN(1, work, target);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0][0].RED, 0);
    EXPECT_EQ(uploads[1][1].BLUE, 30);

    uploads.clear();
    FADEIN(200, work, target);
    ASSERT_EQ(uploads.size(), 201u);
    const std::pair<int, int> sixty_three[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {100, 31}, {199, 62},
                                               {200, 63}};
    for (auto [k, value] : sixty_three) EXPECT_EQ(uploads[k][0].RED, value) << "k = " << k;
    EXPECT_EQ(uploads[100][1].GREEN, 10);
    EXPECT_EQ(0, std::memcmp(work.data(), target.data(), sizeof work));
    EXPECT_EQ(0, std::memcmp(platform::dac(), target.data(), sizeof target));

    // Out again: from the target to black, the work palette left black whatever it held.
    uploads.clear();
    work.fill({50, 50, 50});
    FADEOUT(4, work, target);
    ASSERT_EQ(uploads.size(), 5u);
    EXPECT_EQ(uploads[0][0].RED, 63);
    EXPECT_EQ(uploads[1][0].RED, 47);
    EXPECT_EQ(0, std::memcmp(uploads[0].data(), target.data(), sizeof target));
    const RGBLIST black{};
    EXPECT_EQ(0, std::memcmp(work.data(), black.data(), sizeof work));
    EXPECT_EQ(0, std::memcmp(platform::dac(), black.data(), sizeof black));

    uploads.clear();
    FSETCOLORS(target);
    EXPECT_EQ(uploads.size(), 1u);
    EXPECT_EQ(0, std::memcmp(platform::dac(), target.data(), sizeof target));
}

TEST_F(Kernel, LoadcolorsCountsAndCodes) {
    TempDir dir;
    std::vector<uint8_t> bytes(768);
    for (int i = 0; i < 768; ++i) bytes[i] = static_cast<uint8_t>(i % 64);
    const auto full = dir.write("full.pal", bytes);
    const auto shorter = dir.write("short.pal", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7));

    RGBLIST colours;
    colours.fill({60, 61, 62});
    EXPECT_EQ(LOADCOLORS(full, colours, 255), 0);
    EXPECT_EQ(colours[254].BLUE, 764 % 64);
    EXPECT_EQ(colours[255].RED, 60);  // entry 255 is not read

    colours.fill({60, 61, 62});
    EXPECT_EQ(LOADCOLORS(full, colours, 0), 0);
    EXPECT_EQ(colours[0].RED, 60);

    EXPECT_EQ(LOADCOLORS(shorter, colours, 3), 100);
    EXPECT_EQ(colours[2].RED, 6);   // the bytes there were
    EXPECT_EQ(colours[2].GREEN, 61);  // the rest unchanged

    colours.fill({60, 61, 62});
    EXPECT_EQ(LOADCOLORS((dir.path / "missing.pal").string(), colours, 255), 103);
    EXPECT_EQ(colours[0].RED, 60);

    // A count the palette cannot hold reads no further than its 256 entries.
    EXPECT_EQ(LOADCOLORS(full, colours, 1000), 0);
    EXPECT_EQ(LOADCOLORS(full, colours, -3), 0);
}
