// The tile map renderer: which cells it asks for, where it puts them, in what order it calls its hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gmorph/gmorph.h"

namespace {

// A cell's tile number tells where it came from: column * 100 + row + 1.
int16_t cell_number(int16_t C, int16_t R) { return static_cast<int16_t>(C * 100 + R + 1); }

struct PLACED {
    int16_t X, Y, GEONUM;
    bool operator==(const PLACED&) const = default;
};

class RECORDER : public gmorph::TMORPH {
public:
    using TMORPH::TMORPH;
    std::vector<std::string> calls;
    std::vector<PLACED> placed;
    int16_t last_asked = -1;

    int16_t GEOMAP(int16_t X, int16_t Y) override {
        calls.push_back("GEOMAP");
        last_asked = cell_number(X, Y);
        return last_asked;
    }
    void PLACEGEO(int16_t X, int16_t Y, int16_t GEONUM, gmorph::geo_table) override {
        // Each tile is placed right after its own cell was asked for.
        EXPECT_EQ(GEONUM, last_asked);
        calls.push_back("PLACEGEO");
        placed.push_back({X, Y, GEONUM});
    }
    void PRE_MAP() override { calls.push_back("PRE_MAP"); }
    void POST_MAP() override { calls.push_back("POST_MAP"); }
};

// The game's renderer: 100 x 50 cells, 19 x 9 tiles drawn, window at (13, 20).
RECORDER game_renderer() { return RECORDER(100, 50, 19, 9, 13, 20); }

TEST(TMORPH, InitSetsTheGeometry) {
    RECORDER m(100, 50, 19, 9, 13, 20);
    EXPECT_EQ(m.GMX, 100);
    EXPECT_EQ(m.GMY, 50);
    EXPECT_EQ(m.GV_WIDTH, 19);
    EXPECT_EQ(m.GV_HEIGHT, 9);
    EXPECT_EQ(m.TS, 4);
    EXPECT_EQ(m.GSX, 16);
    EXPECT_EQ(m.GSY, 16);
    EXPECT_EQ(m.SMAPX, 13);
    EXPECT_EQ(m.SMAPY, 20);
}

TEST(TMORPH, HooksRunPreThenCellByCellThenPost) {
    RECORDER m = game_renderer();
    m.DRAWMAP(800, 400, {});
    ASSERT_EQ(m.calls.size(), 2u + 2u * 19 * 9);
    EXPECT_EQ(m.calls.front(), "PRE_MAP");
    EXPECT_EQ(m.calls.back(), "POST_MAP");
    for (std::size_t i = 1; i + 1 < m.calls.size(); i += 2) {
        EXPECT_EQ(m.calls[i], "GEOMAP");
        EXPECT_EQ(m.calls[i + 1], "PLACEGEO");
    }
    // Rows top to bottom, columns left to right; the viewpoint's cell in view column 9, row 4 at (157, 84).
    ASSERT_EQ(m.placed.size(), 19u * 9);
    EXPECT_EQ(m.placed.front(), (PLACED{13, 20, cell_number(50 - 9, 25 - 4)}));
    EXPECT_EQ(m.placed[1], (PLACED{29, 20, cell_number(50 - 8, 25 - 4)}));
    EXPECT_EQ(m.placed[19], (PLACED{13, 36, cell_number(50 - 9, 25 - 3)}));
    EXPECT_EQ(m.placed[4 * 19 + 9], (PLACED{157, 84, cell_number(50, 25)}));
    EXPECT_EQ(m.placed.back(), (PLACED{13 + 18 * 16, 20 + 8 * 16, cell_number(50 + 9, 25 + 4)}));
}

struct VIEWCASE {
    const char* name;
    int16_t VX, VY;
    uint8_t GOFSX, GOFSY;
    int first_column, last_column;  // map columns drawn
    int first_row, last_row;        // map rows drawn
    PLACED first;                   // the top-left tile drawn
};

TEST(TMORPH, ViewpointsAtTheEdgesOfTheMap) {
    const VIEWCASE cases[] = {
        // Only the lower-right part of the window holds cells of the map.
        {"origin", 0, 0, 0, 0, 0, 9, 0, 4, {13 + 9 * 16, 20 + 4 * 16, cell_number(0, 0)}},
        // The last pixel of the map: view columns 10..18 and rows 5..8 fall outside.
        {"far corner", 1599, 799, 15, 15, 90, 99, 45, 49, {13 - 15, 20 - 15, cell_number(90, 45)}},
        // View column 0 is map column -7.
        {"x 40", 40, 100, 8, 4, 0, 11, 6 - 4, 6 + 4, {13 + 7 * 16 - 8, 20 - 4, cell_number(0, 2)}},
    };
    for (const VIEWCASE& c : cases) {
        SCOPED_TRACE(c.name);
        RECORDER m = game_renderer();
        m.DRAWMAP(c.VX, c.VY, {});
        EXPECT_EQ(m.GOFSX, c.GOFSX);
        EXPECT_EQ(m.GOFSY, c.GOFSY);
        const std::size_t columns = static_cast<std::size_t>(c.last_column - c.first_column + 1);
        const std::size_t rows = static_cast<std::size_t>(c.last_row - c.first_row + 1);
        ASSERT_EQ(m.placed.size(), columns * rows);
        EXPECT_EQ(m.placed.front(), c.first);
        EXPECT_EQ(m.placed.back().GEONUM, cell_number(static_cast<int16_t>(c.last_column),
                                                      static_cast<int16_t>(c.last_row)));
        // Neighbouring tiles are one tile apart.
        if (columns > 1) {
            EXPECT_EQ(m.placed[1].X, c.first.X + 16);
        }
    }
}

TEST(TMORPH, NothingButTheFrameHooksWhenNoCellIsInView) {
    struct CASE {
        const char* name;
        int16_t VX, VY;
        uint8_t GVW, GVH;
    } cases[] = {
        // The logical shift takes -1 to column 4095, far right of the map.
        {"x -1", -1, 400, 19, 9},
        {"y -1", 800, -1, 19, 9},
        {"no columns", 800, 400, 0, 9},
        {"no rows", 800, 400, 19, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        RECORDER m(100, 50, c.GVW, c.GVH, 13, 20);
        m.DRAWMAP(c.VX, c.VY, {});
        EXPECT_EQ(m.calls, (std::vector<std::string>{"PRE_MAP", "POST_MAP"}));
    }
}

TEST(TMORPH, AnyTileSizeMatchesPowerOfTwoForNonNegativeViewpoints) {
    for (auto [VX, VY] : {std::pair<int16_t, int16_t>{0, 0}, {1599, 799}, {40, 100}, {157, 83}, {3000, 2000}}) {
        RECORDER a = game_renderer();
        RECORDER b = game_renderer();
        a.DRAWMAP(VX, VY, {});
        b.DRAWMAP_N16(VX, VY, {});
        EXPECT_EQ(a.placed, b.placed) << VX << "," << VY;
        EXPECT_EQ(a.GOFSX, b.GOFSX);
        EXPECT_EQ(a.GOFSY, b.GOFSY);
    }
}

TEST(TMORPH, AnyTileSizeDividesTowardZero) {
    RECORDER m(100, 50, 3, 1, 0, 0);
    m.GSX = 10;
    m.GSY = 10;
    // 25 / 10 is column 2, 5 pixels in; the window of 3 is columns 1..3.
    m.DRAWMAP_N16(25, 0, {});
    ASSERT_EQ(m.placed.size(), 3u);
    EXPECT_EQ(m.GOFSX, 5);
    EXPECT_EQ(m.placed[0], (PLACED{-5, 0, cell_number(1, 0)}));
    EXPECT_EQ(m.placed[2], (PLACED{15, 0, cell_number(3, 0)}));
    // -15 / 10 is column -1 (toward zero), and the offset -5 is kept to 8 bits.
    m.placed.clear();
    m.DRAWMAP_N16(-15, 0, {});
    EXPECT_EQ(m.GOFSX, 251);
    ASSERT_EQ(m.placed.size(), 1u);
    EXPECT_EQ(m.placed[0].GEONUM, cell_number(0, 0));
}

TEST(TMORPH, ZeroTileSizeDrawsNoCells) {
    RECORDER m = game_renderer();
    m.GSX = 0;
    m.DRAWMAP_N16(800, 400, {});
    EXPECT_EQ(m.calls, (std::vector<std::string>{"PRE_MAP", "POST_MAP"}));
}

}  // namespace
