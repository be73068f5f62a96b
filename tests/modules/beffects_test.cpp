// The wave: its cosine table, the phase, the vertical wrap of the band, the row rotation and its modes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "beffects/beffects.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace {

using beffects::TCYCLE;

// Counts its passes.
class COUNTED : public TCYCLE {
public:
    using TCYCLE::TCYCLE;
    int moves = 0;
    void CYCLE_MOVE() override { ++moves; }
};

// Pages 1 to 3; page 3 holds a picture whose every pixel tells its own row and column.
class Wave : public ::testing::Test {
protected:
    void SetUp() override {
        vgakern::OPENMODE(3);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) src()[y * 320 + x] = pixel(x, y);
        std::memset(dst(), 0xEE, vgakern::page_size);
    }
    void TearDown() override {
        beffects::USERCYCLE = nullptr;
        vgakern::CLOSEMODE();
    }
    static uint8_t* src() { return vgakern::PAGES[3]; }
    static uint8_t* dst() { return vgakern::PAGES[2]; }
    static uint8_t pixel(int x, int y) { return static_cast<uint8_t>(x * 7 + y * 13); }
    // Destination row d of a band at (0, 0) holds source row sy rotated left by shift.
    static void expect_row(int d, int sy, int shift, int width = 320) {
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(dst()[d * 320 + x], pixel((x + shift) % width, sy)) << "row " << d << " x " << x;
    }
};

TEST(TCYCLE, CosineTableOfTheGame) {
    TCYCLE c(34, 22);
    EXPECT_EQ(c.FR_SIZE, 34);
    EXPECT_EQ(c.AM_SIZE, 22);
    const std::pair<int, int16_t> entries[] = {{0, 22}, {8, 2}, {9, -2}, {17, -22}, {25, -2}, {33, 22}};
    for (auto [d, v] : entries) EXPECT_EQ(c.CYCLE_COS[d], v) << "entry " << d;
    // Everything a pass needs is set: whole page, no scroll, phase 0.
    EXPECT_EQ(c.CYC_WIDTH, 320);
    EXPECT_EQ(c.CYC_HEIGHT, 200);
    EXPECT_EQ(c.CYC_NEXT, 0);
    EXPECT_EQ(c.CYCLEX, 0);
    EXPECT_EQ(c.CYCLEY, 0);
}

TEST(TCYCLE, ChangeWaveClampsThePeriod) {
    TCYCLE c(34, 22);
    c.CHANGEWAVE(150, 10);
    EXPECT_EQ(c.FR_SIZE, 100);
    EXPECT_EQ(c.CYCLE_COS[0], 10);
    EXPECT_EQ(c.CYCLE_COS[50], -10);
    // Entries past a shorter period keep what they held.
    c.CHANGEWAVE(4, 7);
    EXPECT_EQ(c.CYCLE_COS[1], 0);
    EXPECT_EQ(c.CYCLE_COS[2], -7);
    EXPECT_EQ(c.CYCLE_COS[50], -10);
    // A period below one row has no table to fill; it is held at one row.
    c.CHANGEWAVE(0, 5);
    EXPECT_EQ(c.FR_SIZE, 1);
    EXPECT_EQ(c.CYCLE_COS[0], 5);
    c.CHANGEWAVE(-40, 5);
    EXPECT_EQ(c.FR_SIZE, 1);
}

TEST(TCYCLE, WrapsTheShiftOnce) {
    TCYCLE c(34, 22);
    const std::pair<int16_t, int16_t> cases[] = {
        {-3, 317}, {0, 0}, {319, 319}, {320, 0}, {-320, 0}, {639, 319},
    };
    for (auto [h, w] : cases) EXPECT_EQ(c.WF(h), w) << h;
}

TEST(CYCLELINE, RotatesLeft) {
    const std::array<uint8_t, 6> row = {1, 2, 3, 4, 5, 6};
    struct CASE {
        uint16_t shift;
        std::array<uint8_t, 6> out;
    } cases[] = {
        {0, {1, 2, 3, 4, 5, 6}},
        {2, {3, 4, 5, 6, 1, 2}},
        {6, {1, 2, 3, 4, 5, 6}},  // the whole row: unrotated
        {8, {3, 4, 5, 6, 1, 2}},  // past the row: wrapped into it rather than copying a negative length
    };
    for (const CASE& c : cases) {
        std::array<uint8_t, 8> out{};
        out.fill(0xEE);
        beffects::CYCLELINE(row.data(), out.data(), c.shift, 6);
        EXPECT_TRUE(std::equal(c.out.begin(), c.out.end(), out.begin())) << "shift " << c.shift;
        EXPECT_EQ(out[6], 0xEE);
    }
}

TEST(LINEMOVE, CopiesWords) {
    const std::array<uint8_t, 6> s = {1, 2, 3, 4, 5, 6};
    std::array<uint8_t, 6> d{};
    beffects::LINEMOVE(s.data(), d.data(), 2);
    EXPECT_EQ(d, (std::array<uint8_t, 6>{1, 2, 3, 4, 0, 0}));
}

TEST_F(Wave, FirstPassUsesPhaseOne) {
    COUNTED c(4, 10);  // entries 10, 0, -10, 0
    c.CYC_HEIGHT = 3;
    c.DOCYCLE(3, 2, 2);
    EXPECT_EQ(c.CYC_NEXT, 1);
    EXPECT_EQ(c.moves, 1);
    // Row d uses entry d + 1.
    expect_row(0, 0, 0);
    expect_row(1, 1, 310);
    expect_row(2, 2, 0);
    // The next pass climbs one row.
    c.DOCYCLE(3, 2, 2);
    EXPECT_EQ(c.CYC_NEXT, 2);
    expect_row(0, 0, 310);
}

TEST_F(Wave, PhaseWrapsAtThePeriod) {
    COUNTED c(3, 10);  // entries 10, -5, -5
    c.CYC_HEIGHT = 4;
    c.CYC_NEXT = 2;
    c.DOCYCLE(3, 2, 2);
    EXPECT_EQ(c.CYC_NEXT, 0);
    expect_row(0, 0, 10);
    expect_row(1, 1, 315);
    expect_row(3, 3, 10);
}

TEST_F(Wave, NegativeShiftRotatesRight) {
    TCYCLE c(1, 0);
    c.CYCLE_COS[0] = -3;
    c.CYC_HEIGHT = 1;
    c.DOCYCLE(3, 2, 2);
    EXPECT_EQ(dst()[0], pixel(317, 0));
    EXPECT_EQ(dst()[3], pixel(0, 0));
    expect_row(0, 0, 317);
}

TEST_F(Wave, ScrollAddsToEveryRow) {
    TCYCLE c(1, 0);
    c.CYCLE_COS[0] = 22;
    c.CYCLEX = 261;  // the far right of the level: 22 + 261 = 283
    c.CYC_HEIGHT = 2;
    c.DOCYCLE(3, 2, 2);
    expect_row(1, 1, 283);
    c.CYCLE_COS[0] = 70;  // 331 is past the row and wraps to 11
    c.DOCYCLE(3, 2, 2);
    expect_row(0, 0, 11);
}

TEST_F(Wave, SourceBandWrapsVertically) {
    TCYCLE c(34, 22);
    c.CYCLEY = 5;
    c.CYC_HEIGHT = 128;
    c.FROM_Y = 20;
    c.DOCYCLE(3, 2, 0);
    for (int d = 0; d <= 122; ++d) expect_row(d, 25 + d, 0);
    for (int d = 123; d <= 127; ++d) expect_row(d, 20 + d - 123, 0);
    // The vertical scroll is taken modulo the band.
    std::memset(dst(), 0, vgakern::page_size);
    c.CYCLEY = 128 + 5;
    c.DOCYCLE(3, 2, 0);
    expect_row(0, 25, 0);
    expect_row(127, 24, 0);
}

TEST_F(Wave, UniformScrollOfZeroIsAPlainCopy) {
    TCYCLE c(34, 22);
    c.CYC_HEIGHT = 10;
    c.DOCYCLE(3, 2, 1);
    std::vector<uint8_t> scrolled(dst(), dst() + vgakern::page_size);
    std::memset(dst(), 0xEE, vgakern::page_size);
    c.DOCYCLE(3, 2, 0);
    EXPECT_TRUE(std::equal(scrolled.begin(), scrolled.end(), dst()));
    expect_row(9, 9, 0);
    c.CYCLEX = 5;
    c.DOCYCLE(3, 2, 1);
    expect_row(9, 9, 5);
}

TEST_F(Wave, UnknownModeCopiesNothingButStillAdvances) {
    COUNTED c(34, 22);
    c.DOCYCLE(3, 2, 4);
    c.DOCYCLE(3, 2, 255);
    EXPECT_EQ(c.CYC_NEXT, 2);
    EXPECT_EQ(c.moves, 2);
    for (std::size_t i = 0; i < vgakern::page_size; ++i) ASSERT_EQ(dst()[i], 0xEE);
}

namespace user_rows {
std::vector<int32_t> rows;
std::vector<std::ptrdiff_t> offsets;
void record(const uint8_t* F, uint8_t* T, int32_t D) {
    rows.push_back(D);
    offsets.push_back(T - vgakern::PAGES[2]);
    EXPECT_EQ(F - vgakern::PAGES[3], (D + 20) * 320);
}
}  // namespace user_rows

TEST_F(Wave, UserRoutineGetsEveryRow) {
    TCYCLE c(34, 22);
    c.FROM_Y = 20;
    c.CYC_X = 13;
    c.CYC_Y = 20;
    c.CYC_HEIGHT = 4;
    c.DOCYCLE(3, 2, 3);  // unset: nothing happens
    for (std::size_t i = 0; i < vgakern::page_size; ++i) ASSERT_EQ(dst()[i], 0xEE);
    user_rows::rows.clear();
    user_rows::offsets.clear();
    beffects::USERCYCLE = user_rows::record;
    c.DOCYCLE(3, 2, 3);
    EXPECT_EQ(user_rows::rows, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(user_rows::offsets, (std::vector<std::ptrdiff_t>{6413, 6733, 7053, 7373}));
}

// The game's band: 128 rows of 320 from (13, 20). Each row spills its last 13 pixels into the next page row,
// the last one into row 148; nothing before (13, 20) or after (12, 148) changes.
TEST_F(Wave, GameBandSpillsIntoTheNextRowsOnly) {
    TCYCLE c(34, 22);
    c.CYC_X = 13;
    c.CYC_Y = 20;
    c.FROM_X = 0;
    c.FROM_Y = 20;
    c.CYC_HEIGHT = 128;
    c.CYC_WIDTH = 320;
    c.DOCYCLE(3, 2, 2);
    const int first = 20 * 320 + 13, end = 148 * 320 + 13;
    for (int i = 0; i < first; ++i) ASSERT_EQ(dst()[i], 0xEE) << i;
    for (int i = end; i < static_cast<int>(vgakern::page_size); ++i) ASSERT_EQ(dst()[i], 0xEE) << i;
    // Row 0 of the band: source row 20 rotated by entry 1 (22), its last 13 pixels at the start of row 21.
    EXPECT_EQ(c.CYCLE_COS[1], 22);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(dst()[first + x], pixel((x + 22) % 320, 20)) << x;
    EXPECT_EQ(dst()[148 * 320 + 12], pixel((319 + c.CYCLE_COS[(127 + 1) % 34]) % 320, 147));
}

TEST_F(Wave, BandsThatLeaveThePageDrawOnlyTheRowsInside) {
    TCYCLE c(34, 22);
    c.CYC_Y = 190;
    c.CYC_X = 5;
    c.CYC_HEIGHT = 20;  // rows 190..209: the last row inside ends at 199 * 320 + 5 + 320 > 64000
    c.DOCYCLE(3, 2, 0);
    EXPECT_EQ(dst()[190 * 320 + 5], pixel(0, 0));
    EXPECT_EQ(dst()[198 * 320 + 5], pixel(0, 8));
    EXPECT_EQ(dst()[199 * 320 + 5], 0xEE);  // row 9 would run past the page
    // Source rows 200..203 lie past the page: those rows are not drawn. Pages that are not open copy nothing.
    COUNTED d(34, 22);
    d.FROM_Y = 190;
    d.CYC_HEIGHT = 14;
    std::memset(dst(), 0xEE, vgakern::page_size);
    d.DOCYCLE(3, 2, 0);
    expect_row(9, 199, 0);
    EXPECT_EQ(dst()[10 * 320], 0xEE);
    EXPECT_EQ(dst()[13 * 320 + 319], 0xEE);
    d.DOCYCLE(5, 2, 2);
    d.DOCYCLE(3, 0, 2);
    d.CYC_HEIGHT = 0;
    d.DOCYCLE(3, 2, 2);
    EXPECT_EQ(d.moves, 4);
}

}  // namespace
