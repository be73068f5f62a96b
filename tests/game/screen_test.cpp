// The level on screen: the game's map and wave hooks, the layers of the two detail levels, and the status
// panel (radar, bars, score, strobe, the player's sprite, the pause banner).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "game/objects.h"
#include "game/random.h"
#include "game/renderers.h"
#include "game/screen.h"
#include "game/state.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace {

using namespace game;

// A stand-in creature: fills its 16 x 16 box at a fixed place of the active page.
class BLOCK : public oopobjs::TOBJS {
public:
    BLOCK(int16_t x, int16_t y, uint8_t colour, bool over) : x_(x), y_(y), colour_(colour) {
        OVERSHOW = over;
    }
    void DRAWITEMOBJECT() override {
        vgakern::BAR(x_, y_, static_cast<int16_t>(x_ + 15), static_cast<int16_t>(y_ + 15), colour_);
    }
    void CALCITEMOBJECT() override {}
    bool CHECKHIT(int16_t, int16_t, oopobjs::POBJS&) override { return false; }

private:
    int16_t x_, y_;
    uint8_t colour_;
};

void add_object(std::unique_ptr<oopobjs::TOBJS> obj) {
    PLIST node = new oopobjs::TLIST;
    node->ITEM = std::move(obj);
    oopobjs::ADDP(NKBEG, NKEND, node);
}

vgakern::PIMAGE solid(uint16_t w, uint16_t h, uint8_t colour) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * h, colour);
    return std::make_unique<vgakern::IMAGE>(w, h, pixels.data());
}

uint8_t at(int page, int x, int y) { return vgakern::PAGES[page][y * 320 + x]; }

class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        platform::set_frame_rate(0);
        vgakern::OPENMODE(3);
        reset_state();
        clear_objects();
        MYCYCLE = std::make_unique<TMYCYCLE>(34, 22);
        MYCYCLE->CYC_X = 13;
        MYCYCLE->CYC_Y = 20;
        MYCYCLE->FROM_Y = 20;
        MYCYCLE->CYC_HEIGHT = 128;
        MYMORPH = std::make_unique<TMYMORPH>(100, 50, 19, 9, 13, 20);
        std::memset(vgakern::PAGES[1], 0xEE, vgakern::page_size);
        std::memset(vgakern::PAGES[2], 0xEE, vgakern::page_size);
        std::memset(vgakern::PAGES[3], 50, vgakern::page_size);  // an even background: the wave shows as 50
        vgakern::SETPAGEACTIVE(2);
    }
    void TearDown() override {
        clear_objects();
        MYMORPH.reset();
        MYCYCLE.reset();
        reset_state();
        vgakern::CLOSEMODE();
    }
    // The player at the top-left corner of cell (10, 5), so that cell lands at (157, 84) with no offset.
    static void stand_at_cell_10_5() {
        PLAYER.VX = 160;
        PLAYER.VY = 80;
    }
};

// ----- map and wave hooks ----------------------------------------------------------------------------------

TEST_F(Screen, WaveFollowsThePlayerAtASixth) {
    struct CASE {
        int16_t VX, VY;
        uint16_t CYCLEX, CYCLEY;
    } cases[] = {{16, 800, 2, 5}, {44, 55, 7, 9}, {1568, 0, 261, 0}, {0, 768, 0, 0}};
    for (const CASE& c : cases) {
        PLAYER.VX = c.VX;
        PLAYER.VY = c.VY;
        MYCYCLE->CYCLE_MOVE();
        EXPECT_EQ(MYCYCLE->CYCLEX, c.CYCLEX) << c.VX;
        EXPECT_EQ(MYCYCLE->CYCLEY, c.CYCLEY) << c.VY;
    }
    // Set after every pass, for the next one.
    PLAYER.VX = 16;
    PLAYER.VY = 800;
    MYCYCLE->CYCLEX = MYCYCLE->CYCLEY = 0;
    MYCYCLE->DOCYCLE(3, 2, 2);
    EXPECT_EQ(MYCYCLE->CYCLEX, 2);
    EXPECT_EQ(MYCYCLE->CYCLEY, 5);
}

TEST_F(Screen, CellsShowTheirTileOrTheBackground) {
    GPIC[0] = solid(16, 16, 7);
    GPIC[1] = solid(16, 16, 8);
    GEO_COUNT = 2;
    MAP[5][10] = 2;   // the player's cell
    MAP[5][11] = 3;   // above GEO_COUNT
    MAP[5][12] = 0;   // empty
    MAP[6][10] = 12;  // no such tile at all
    stand_at_cell_10_5();
    for (bool detail : {true, false}) {
        SCOPED_TRACE(detail ? "full detail" : "reduced detail");
        SPEED = detail;
        MYMORPH->DRAWMAP(PLAYER.VX, PLAYER.VY, GPIC);
        EXPECT_EQ(MYMORPH->GEOMAP(10, 5), 2);
        EXPECT_EQ(at(2, 157, 84), 8);
        EXPECT_EQ(at(2, 172, 99), 8);
        EXPECT_EQ(at(2, 173, 84), 50);
        EXPECT_EQ(at(2, 189, 84), 50);
        EXPECT_EQ(at(2, 157, 100), 50);
        // The strobe moved on the screen and page 2 is the one drawn on.
        EXPECT_EQ(vgakern::SCN, vgakern::PAGES[2]);
    }
    EXPECT_EQ(STX, 10);
}

// A creature standing behind a tile whose left half is colour 0: full detail hides it where the tile has
// pixels and shows it through the holes; reduced detail draws it over the tile. A clod (drawn late) is over
// everything in both.
TEST_F(Screen, DetailSwitchOrdersTheLayers) {
    std::vector<uint8_t> half(256, 7);
    for (int r = 0; r < 16; ++r) std::memset(half.data() + r * 16, 0, 8);
    GPIC[0] = std::make_unique<vgakern::IMAGE>(16, 16, half.data());
    GEO_COUNT = 1;
    MAP[5][10] = 1;
    MAP[5][11] = 1;
    stand_at_cell_10_5();
    add_object(std::make_unique<BLOCK>(157, 84, 99, false));  // behind the tile of cell (10, 5)
    add_object(std::make_unique<BLOCK>(173, 84, 77, true));   // over the tile of cell (11, 5)

    SPEED = true;
    MYMORPH->DRAWMAP(PLAYER.VX, PLAYER.VY, GPIC);
    EXPECT_EQ(at(2, 157, 84), 99);  // through the tile's colour 0
    EXPECT_EQ(at(2, 164, 99), 99);
    EXPECT_EQ(at(2, 165, 84), 7);   // hidden by the tile's pixels
    EXPECT_EQ(at(2, 172, 99), 7);
    EXPECT_EQ(at(2, 173, 84), 77);
    EXPECT_EQ(at(2, 188, 99), 77);

    SPEED = false;
    MYMORPH->DRAWMAP(PLAYER.VX, PLAYER.VY, GPIC);
    EXPECT_EQ(at(2, 157, 84), 99);
    EXPECT_EQ(at(2, 165, 84), 99);  // drawn over the opaque tile
    EXPECT_EQ(at(2, 172, 99), 99);
    EXPECT_EQ(at(2, 173, 84), 77);
    EXPECT_EQ(at(2, 180, 99), 77);
}

// Where the player, a creature behind him, a half-holed tile and a clod overlap: the player is over the
// creature and the clod over all of them, in both detail levels; only the tile's place in the stack differs.
TEST_F(Screen, PlayerOverCreaturesAndClodsOverEverything) {
    std::vector<uint8_t> half(256, 7);
    for (int r = 0; r < 16; ++r) std::memset(half.data() + r * 16, 0, 8);
    GPIC[0] = std::make_unique<vgakern::IMAGE>(16, 16, half.data());  // (157..172, 84..99), holes left of 165
    GEO_COUNT = 1;
    MAP[5][10] = 1;
    stand_at_cell_10_5();
    PLAYER.SAFE = 0;
    PLAYER.DRX = 0;
    PLAYER.FLIP = 7;
    DROLS[7] = solid(12, 20, 44);                              // (148..159, 69..88)
    add_object(std::make_unique<BLOCK>(150, 80, 99, false));  // (150..165, 80..95)
    add_object(std::make_unique<BLOCK>(155, 86, 77, true));   // (155..170, 86..101)
    struct POINT {
        int x, y;
        uint8_t full, reduced;
    } points[] = {
        {150, 80, 44, 44},  // player over the creature
        {158, 85, 44, 44},  // player, creature and a hole of the tile
        {152, 90, 99, 99},  // the creature alone
        {160, 85, 99, 99},  // the creature through a hole, or over the opaque tile
        {165, 85, 7, 99},   // the tile's pixel hides the creature only with full detail
        {156, 88, 77, 77},  // the clod over the player
        {166, 90, 77, 77},  // the clod over the tile and the creature
    };
    for (bool detail : {true, false}) {
        SCOPED_TRACE(detail ? "full detail" : "reduced detail");
        SPEED = detail;
        MYMORPH->DRAWMAP(PLAYER.VX, PLAYER.VY, GPIC);
        for (const POINT& p : points)
            EXPECT_EQ(+at(2, p.x, p.y), +(detail ? p.full : p.reduced)) << p.x << "," << p.y;
    }
}

TEST_F(Screen, ReducedDetailIsAPlainCopyOfTheBackground) {
    for (int i = 0; i < 64000; ++i) vgakern::PAGES[3][i] = static_cast<uint8_t>(i * 31 + i / 320);
    PLAYER.VX = 800;
    PLAYER.VY = 400;
    SPEED = false;
    MYMORPH->DRAWMAP(PLAYER.VX, PLAYER.VY, GPIC);
    for (int y = 20; y <= 147; ++y)
        for (int x = 13; x <= 300; ++x) ASSERT_EQ(at(2, x, y), at(3, x, y)) << x << "," << y;
    EXPECT_EQ(at(2, 12, 20), 0xEE);
    EXPECT_EQ(at(2, 301, 20), 0xEE);
    // Full detail wavers: rows are shifted against the picture.
    SPEED = true;
    MYMORPH->DRAWMAP(PLAYER.VX, PLAYER.VY, GPIC);
    int same = 0;
    for (int x = 13; x <= 300; ++x) same += at(2, x, 20) == at(3, x, 20);
    EXPECT_LT(same, 288);
}

// A map of tiles far larger than a cell, everywhere in view, at the corners of the level: nothing is
// written outside page 2. Page 2 is lent a place between two guard bands, so a write past either end shows
// here too, not only under the sanitizers.
TEST_F(Screen, DamagedTilesStayOnThePage) {
    GPIC[0] = solid(400, 300, 5);
    GPIC[1] = std::make_unique<vgakern::IMAGE>(std::vector<uint8_t>{0x40, 0x01, 0xC8, 0x00, 9, 9, 9});
    GEO_COUNT = 2;
    for (auto& row : MAP)
        for (int c = 0; c < map_columns; ++c) row[c] = static_cast<uint8_t>(1 + (c & 1));
    constexpr std::size_t guard = 64 * 1024;
    constexpr uint8_t mark = 0xA5;
    std::vector<uint8_t> lent(guard + vgakern::page_size + guard, mark);
    uint8_t* const own_page = vgakern::PAGES[2];
    vgakern::PAGES[2] = lent.data() + guard;
    std::memset(vgakern::PAGES[2], 0xEE, vgakern::page_size);
    vgakern::SETPAGEACTIVE(2);
    for (bool detail : {true, false}) {
        SPEED = detail;
        for (auto [x, y] : {std::pair<int16_t, int16_t>{0, 0}, {1599, 799}, {16, 0}, {1568, 799}}) {
            SCOPED_TRACE(testing::Message() << "detail " << detail << " at " << x << "," << y);
            PLAYER.VX = x;
            PLAYER.VY = y;
            MYMORPH->DRAWMAP(PLAYER.VX, PLAYER.VY, GPIC);
            const uint8_t* page = vgakern::PAGES[2];
            const uint8_t* const all = lent.data();
            EXPECT_EQ(std::count(all, page, mark), static_cast<std::ptrdiff_t>(guard)) << "before the page";
            EXPECT_EQ(std::count(page + vgakern::page_size, all + lent.size(), mark),
                      static_cast<std::ptrdiff_t>(guard))
                << "after the page";
            EXPECT_NE(std::find(page, page + vgakern::page_size, 5), page + vgakern::page_size)
                << "the large tiles were drawn";
        }
    }
    // The screen and the background are other pages: on the screen only the strobe's row (14, columns 14 to
    // 299) is drawn, and the background is only read.
    const uint8_t* screen = vgakern::PAGES[1];
    const std::ptrdiff_t strobe = 14 * 320 + 14;
    EXPECT_EQ(std::count(screen, screen + strobe, 0xEE), strobe);
    EXPECT_EQ(std::count(screen + strobe + 286, screen + vgakern::page_size, 0xEE),
              static_cast<std::ptrdiff_t>(vgakern::page_size) - strobe - 286);
    EXPECT_EQ(std::count(vgakern::PAGES[3], vgakern::PAGES[3] + vgakern::page_size, 50),
              static_cast<std::ptrdiff_t>(vgakern::page_size));
    vgakern::PAGES[2] = own_page;
    vgakern::SETPAGEACTIVE(2);
}

// ----- status panel ----------------------------------------------------------------------------------------

TEST_F(Screen, ScoreOfEightDigits) {
    for (int d = 0; d <= 9; ++d) NUMMO[d] = solid(2, 2, static_cast<uint8_t>(100 + d));
    PLAYER.SCORE = 125;
    PRINTSCORE();
    const int digits[] = {0, 0, 0, 0, 0, 1, 2, 5};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(at(1, 130 + 21 * i, 158), 100 + digits[i]) << i;
        EXPECT_EQ(at(1, 131 + 21 * i, 159), 100 + digits[i]) << i;
        EXPECT_EQ(at(1, 132 + 21 * i, 158), 0xEE) << i;
    }
    EXPECT_EQ(vgakern::SCN, vgakern::PAGES[2]);
    // Nine digits take a ninth place; a negative score has no glyph for its sign and leaves that place alone.
    PLAYER.SCORE = 123456789;
    PRINTSCORE();
    EXPECT_EQ(at(1, 130 + 21 * 8, 158), 109);
    std::memset(vgakern::PAGES[1], 0xEE, vgakern::page_size);
    PLAYER.SCORE = -5;
    PRINTSCORE();
    EXPECT_EQ(at(1, 130 + 21 * 6, 158), 0xEE);
    EXPECT_EQ(at(1, 130 + 21 * 7, 158), 105);
}

TEST_F(Screen, LevelBars) {
    struct CASE {
        int16_t level;
        int first_full;  // first row in the full colour; rows above it are empty
    } cases[] = {{22, 156}, {1, 177}, {0, 179}, {-4, 179}, {10, 168}};
    for (const CASE& c : cases) {
        PLAYER.LVLS[2] = c.level;
        DRAWSTATUS(2);
        for (int y = 156; y <= 178; ++y)
            for (int x : {79, 80}) {
                ASSERT_EQ(at(1, x, y), y < c.first_full ? 222 : 208) << "level " << c.level << " row " << y;
            }
        EXPECT_EQ(at(1, 78, 160), 0xEE);
        EXPECT_EQ(at(1, 81, 160), 0xEE);
        EXPECT_EQ(at(1, 79, 155), 0xEE);
        EXPECT_EQ(at(1, 79, 179), 0xEE);
        EXPECT_EQ(vgakern::SCN, vgakern::PAGES[2]);
    }
    PLAYER.LVLS[0] = 16;
    DRAWSTATUS(0);
    EXPECT_EQ(at(1, 73, 161), 186);
    EXPECT_EQ(at(1, 74, 162), 80);
}

TEST_F(Screen, StrobeRunsAlongItsLine) {
    std::vector<int16_t> seen;
    for (int i = 0; i < 59; ++i) {
        STROBE();
        seen.push_back(STX);
    }
    EXPECT_EQ(seen[0], 5);
    EXPECT_EQ(seen[56], 285);
    EXPECT_EQ(seen[57], 4);
    EXPECT_EQ(seen[58], 9);
    EXPECT_EQ(vgakern::SCN, vgakern::PAGES[1]);
    // STX 9: the dim ends (191) at x 23 and 53, the bright middle (176) at 38; near the end of the line it
    // wraps past 299 back to 14.
    for (int x = 14; x <= 299; ++x) {
        const int d = (x - 14 - STX + 286) % 286;
        ASSERT_EQ(at(1, x, 14), d <= 30 ? 176 + CLC[d] : 0) << x;
    }
    EXPECT_EQ(at(1, 23, 14), 191);
    EXPECT_EQ(at(1, 38, 14), 176);
    EXPECT_EQ(at(1, 13, 14), 0xEE);
    EXPECT_EQ(at(1, 300, 14), 0xEE);
    STX = 270;
    STROBE();
    EXPECT_EQ(at(1, 14 + 285, 14), 176 + CLC[10]);
    EXPECT_EQ(at(1, 14, 14), 176 + CLC[11]);
}

TEST_F(Screen, RadarShowsDotsAndThePlayerOverThem) {
    struct DOT : BLOCK {
        DOT(int16_t nx, int16_t ny, uint8_t colour) : BLOCK(0, 0, 0, false) {
            NX = nx;
            NY = ny;
            MAPCOLOR = colour;
        }
    };
    add_object(std::make_unique<DOT>(320, 64, 99));    // (24, 157)
    add_object(std::make_unique<DOT>(640, 96, 0));     // no dot
    add_object(std::make_unique<DOT>(1599, 799, 251)); // row 179: outside the box
    add_object(std::make_unique<DOT>(-32, 0, 163));    // far right once taken unsigned: off the page
    add_object(std::make_unique<DOT>(100, 100, 163));  // under the player
    PLAYER.VX = 100;
    PLAYER.VY = 100;
    vgakern::SETPAGEACTIVE(2);
    vgakern::BAR(14, 155, 63, 178, 33);
    vgakern::SETPAGEACTIVE(1);
    PAGE1STUFF();
    EXPECT_EQ(at(1, 24, 157), 99);
    EXPECT_EQ(at(1, 34, 158), 0);
    EXPECT_EQ(at(1, 17, 158), 192);
    EXPECT_EQ(at(1, 63, 178), 0);
    EXPECT_EQ(at(1, 63, 179), 0xEE);
    EXPECT_EQ(at(1, 64, 170), 0xEE);
    EXPECT_EQ(at(1, 13, 170), 0xEE);
    EXPECT_EQ(at(2, 63, 179), 251);  // composed on page 2, never copied
    EXPECT_EQ(vgakern::SCN, vgakern::PAGES[2]);
}

// The level's own creatures on the radar: shots, girls and nakes have their colours, clods and simmers none.
TEST_F(Screen, RadarColoursOfTheCreatures) {
    PLAYER.VX = 1500;
    PLAYER.VY = 700;
    struct KIND {
        std::unique_ptr<oopobjs::TOBJS> obj;
        int x;  // radar column; all on radar row 160
        uint8_t colour;
    };
    KIND kinds[] = {{std::make_unique<TSHOT>(), 20, 251},
                    {std::make_unique<TGIRL>(), 24, 163},
                    {std::make_unique<TNAKE>(), 28, 99},
                    {std::make_unique<TCLOD>(), 32, 0},
                    {std::make_unique<TSIMM>(), 36, 0}};
    for (KIND& k : kinds) {
        k.obj->NX = static_cast<int16_t>((k.x - 14) * 32);
        k.obj->NY = (160 - 155) * 32;
        add_object(std::move(k.obj));
    }
    PAGE1STUFF();
    for (const KIND& k : kinds) EXPECT_EQ(+at(1, k.x, 160), +k.colour) << "column " << k.x;
}

TEST_F(Screen, UpdateCopiesTheViewAndShowsThePauseBanner) {
    for (int i = 0; i < 64000; ++i) vgakern::PAGES[2][i] = static_cast<uint8_t>(i % 251);
    UPDATE();
    for (int y = 20; y <= 147; ++y)
        for (int x = 13; x <= 300; ++x) ASSERT_EQ(at(1, x, y), at(2, x, y));
    EXPECT_EQ(at(1, 12, 20), 0xEE);
    EXPECT_EQ(at(1, 301, 147), 0xEE);
    EXPECT_EQ(at(1, 13, 148), 0xEE);

    static const uint8_t banner[] = {
#include "pause_banner.inc"
    };
    ASSERT_EQ(sizeof banner, 5524u);
    EXPECT_EQ(banner[0], 0x73);
    EXPECT_EQ(banner[2], 0x30);
    PAUSED = true;
    vgakern::SETPAGEACTIVE(1);
    UPDATE();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 115; ++x) ASSERT_EQ(at(1, 98 + x, 64 + y), banner[4 + y * 115 + x]);
    EXPECT_EQ(at(1, 97, 64), at(2, 97, 64));
    EXPECT_EQ(at(1, 213, 111), at(2, 213, 111));
}

// ----- the player's sprite -------------------------------------------------------------------------------

TEST_F(Screen, PlayerSpriteByState) {
    for (int i = 0; i < 48; ++i) DROLS[i] = solid(1, 1, static_cast<uint8_t>(i + 1));
    for (int i = 1; i <= 17; ++i) ZMMISC[i] = solid(1, 1, static_cast<uint8_t>(100 + i));
    struct CASE {
        const char* name;
        int16_t DRX, FLIP;
        bool TURN, BLOWN;
        int x, y;
        uint8_t colour;
    } cases[] = {
        {"facing the viewer", 0, 7, false, false, 148, 69, 8},
        {"walking left", 1, 3, false, false, 148, 69, 3 + 32 + 1},
        {"walking right", -1, 3, false, false, 148, 69, 3 + 16 + 1},
        {"turning", 1, 12, true, false, 148, 69, 12 + 1},
        {"exploding", 1, 4, false, true, 148, 73, 106},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(vgakern::PAGES[2], 0xEE, vgakern::page_size);
        PLAYER.SAFE = 0;
        PLAYER.DRX = c.DRX;
        PLAYER.FLIP = c.FLIP;
        PLAYER.TURN = c.TURN;
        PLAYER.BLOWN = c.BLOWN;
        const uint32_t seed = rand_seed;
        DRAWPERSON();
        EXPECT_EQ(rand_seed, seed);  // no shaking, no draws
        EXPECT_EQ(at(2, c.x, c.y), c.colour);
    }
}

TEST_F(Screen, AppearingPlayerShivers) {
    ZMMISC[1] = solid(1, 1, 101);
    struct CASE {
        int16_t SAFE;
        bool shift_x, lift, drop;
    } cases[] = {{100, false, false, false}, {75, false, false, false}, {74, false, true, false},
                 {30, false, true, false},   {29, true, true, true},    {1, true, true, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.SAFE);
        std::memset(vgakern::PAGES[2], 0xEE, vgakern::page_size);
        PLAYER.SAFE = c.SAFE;
        PLAYER.DRX = 0;
        randomize_from(1234);
        const int16_t R1 = random_below(4), R2 = random_below(4), R3 = random_below(2);
        const uint32_t after = rand_seed;
        randomize_from(1234);
        DRAWPERSON();
        EXPECT_EQ(rand_seed, after);  // all three drawn, whatever SAFE
        const int x = 148 - (c.shift_x ? R1 : 0);
        const int y = 69 - (c.lift ? R3 : 0) + (c.drop ? R2 : 0) + 8;
        EXPECT_EQ(at(2, x, y), 101);
    }
}

}  // namespace
