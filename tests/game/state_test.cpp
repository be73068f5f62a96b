// The game's shared state and the map file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/sounds.h"
#include "game/state.h"
#include "platform/platform.h"
#include "test_support.h"

using namespace game;

namespace {

using zm_test::TempDir;

void put_word(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

// A map file: header, cells numbered 1, 2, 3 ... (mod 251), then tiles of the header's size whose pixels are
// the tile's number.
std::vector<uint8_t> gmp(uint16_t wpx, uint16_t wpy, std::size_t cells, int tiles, uint16_t tile = 16) {
    std::vector<uint8_t> out;
    for (uint16_t w : {tile, tile, wpx, wpy}) put_word(out, w);
    for (std::size_t i = 0; i < cells; ++i) out.push_back(static_cast<uint8_t>(i % 251 + 1));
    for (int t = 0; t < tiles; ++t) {
        put_word(out, tile);
        put_word(out, tile);
        out.insert(out.end(), std::size_t{tile} * tile, static_cast<uint8_t>(t + 1));
    }
    return out;
}

class MapFile : public ::testing::Test {
protected:
    void SetUp() override { reset_state(); }
    void TearDown() override { reset_state(); }

    // LOADGMP must stop with this code, and the exit chain must have run before.
    void expect_stop(const std::string& file, int code) {
        bool chain_ran = false;
        platform::add_exit_handler([&] { chain_ran = true; });
        try {
            LOADGMP(file);
            ADD_FAILURE() << "no stop";
            platform::run_exit_chain();
        } catch (const platform::Halted& h) {
            EXPECT_EQ(h.exit_code, code);
            EXPECT_TRUE(chain_ran);
        }
    }
    TempDir dir;
};

}  // namespace

TEST_F(MapFile, LoadsCellsAndTiles) {
    LOADGMP(dir.write("zmarlo.gmp", gmp(100, 50, 5000, 3)));
    EXPECT_EQ(GEO_COUNT, 3);
    EXPECT_EQ(MAP[0][0], 1);
    EXPECT_EQ(MAP[0][99], 100);
    EXPECT_EQ(MAP[1][0], 101);
    EXPECT_EQ(MAP[49][99], 4999 % 251 + 1);
    for (int t = 0; t < 3; ++t) {
        ASSERT_TRUE(GPIC[t]);
        EXPECT_EQ(GPIC[t]->width(), 16);
        EXPECT_EQ(GPIC[t]->height(), 16);
        EXPECT_EQ(GPIC[t]->pixel_bytes(), 256u);
        EXPECT_EQ(GPIC[t]->pixels()[255], t + 1);
    }
    EXPECT_FALSE(GPIC[3]);

    // Header and cells only: no tiles.
    LOADGMP(dir.write("bare.gmp", gmp(100, 50, 5000, 0)));
    EXPECT_EQ(GEO_COUNT, 0);
}

TEST_F(MapFile, FewerCellsFillTheGridFromTheStartInRowsOfHundred) {
    LOADGMP(dir.write("small.gmp", gmp(10, 12, 120, 1)));
    EXPECT_EQ(MAP[0][99], 100);  // a 10-wide map still fills rows of 100
    EXPECT_EQ(MAP[1][19], 120);
    EXPECT_EQ(MAP[1][20], 0);
    EXPECT_EQ(MAP[49][99], 0);
    EXPECT_EQ(GEO_COUNT, 1);
}

TEST_F(MapFile, StopsOnMissingShortAndTrailingData) {
    std::vector<uint8_t> trailing = gmp(100, 50, 5000, 2);
    trailing.push_back(7);
    std::vector<uint8_t> cut_tile = gmp(100, 50, 5000, 2);
    cut_tile.resize(cut_tile.size() - 10);
    const struct {
        std::string file;
        int code;
    } cases[] = {
        {(dir.path / "missing.gmp").string(), 2},
        {(dir.path / "nowhere" / "zmarlo.gmp").string(), 3},
        {dir.write("header.gmp", {16, 0, 16, 0, 100}), 100},
        {dir.write("cells.gmp", gmp(100, 50, 4999, 0)), 100},
        {dir.write("trailing.gmp", trailing), 100},
        {dir.write("cut.gmp", cut_tile), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        expect_stop(c.file, c.code);
    }
}

// Files the grid and the tile table cannot hold are read only as far as they fit.
TEST_F(MapFile, OversizedFilesReadOnlyWhatFits) {
    // 6000 cells: the first 5000 are kept, the tiles are still found after all 6000.
    LOADGMP(dir.write("wide.gmp", gmp(120, 50, 6000, 2)));
    EXPECT_EQ(MAP[49][99], 4999 % 251 + 1);
    EXPECT_EQ(GEO_COUNT, 2);
    EXPECT_EQ(GPIC[1]->pixels()[0], 2);

    // 40 tiles: the table takes 31.
    LOADGMP(dir.write("many.gmp", gmp(100, 50, 5000, 40)));
    EXPECT_EQ(GEO_COUNT, max_tiles);
    EXPECT_EQ(GPIC[30]->pixels()[0], 31);

    // 256 x 256 cells is 0 as a word: no cells, the tiles start right after the header.
    reset_state();
    LOADGMP(dir.write("wrapcells.gmp", gmp(256, 256, 0, 1)));
    EXPECT_EQ(MAP[0][0], 0);
    EXPECT_EQ(GEO_COUNT, 1);

    // The largest header, 65535 x 65535 cells of 65535 x 65535 pixels: one cell and 5-byte tile records.
    reset_state();
    std::vector<uint8_t> widest;
    for (uint16_t w : {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}) put_word(widest, w);
    widest.insert(widest.end(), {6, 0xFF, 0xFF, 0xFF, 0xFF, 4});
    LOADGMP(dir.write("widest.gmp", widest));
    EXPECT_EQ(MAP[0][0], 6);
    EXPECT_EQ(MAP[0][1], 0);
    EXPECT_EQ(GEO_COUNT, 1);
    EXPECT_EQ(GPIC[0]->bytes.size(), 5u);

    // Cells claimed but missing from the file.
    expect_stop(dir.write("longclaim.gmp", gmp(100, 60, 5500, 0)), 100);

    // A tile size whose record size wraps (300 x 300 + 4 is 24468 as a word): records of that size, each
    // an image that knows it holds fewer pixels than its header claims.
    std::vector<uint8_t> wrapped;
    for (uint16_t w : {300, 300, 100, 50}) put_word(wrapped, w);
    wrapped.resize(8 + 5000 + 24468, 3);
    LOADGMP(dir.write("wraptile.gmp", wrapped));
    EXPECT_EQ(GEO_COUNT, 1);
    EXPECT_EQ(GPIC[0]->bytes.size(), 24468u);
}

TEST(GameState, StartValues) {
    reset_state();
    EXPECT_EQ(LVLBC, (std::array<uint8_t, 6>{186, 80, 233, 239, 222, 208}));
    EXPECT_EQ(SNDNAME[SHOOT], "ghit.voc");
    EXPECT_EQ(SNDNAME[EXPLODE], "expl.voc");
    EXPECT_EQ(SNDNAME[FRIED], "fried.voc");
    EXPECT_EQ(SNDNAME[GIRL_HIT], "ric1.voc");
    EXPECT_TRUE(PATH.empty());
    EXPECT_TRUE(SPEED);
    EXPECT_FALSE(SPEEDW || PAUSED || FIREW);
    EXPECT_EQ(GIRLS_OUT, 5);
    EXPECT_EQ(JOYDO, 0);
    EXPECT_EQ(GEO_COUNT, 0);
    for (const auto& s : SOUNDS) EXPECT_FALSE(s);
}
