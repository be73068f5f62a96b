// The level: its tiles (16 x 16, colour 0 lets the wavering background through) and the reading of the
// level text, one character a cell.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "kit/tool_common.h"

namespace art {

namespace {

// Characters of the level text and the cell values they stand for (tile value - 1 in the map file).
struct Legend {
    // A level-text character and the cell value it stands for.
    char ch;
    uint8_t value;
};
// Value v draws element v-1 of draw_tiles, so '#' is the stone block, '%' the brick, '|' the lift
// shaft and 'H' the grate; '.' and a space both leave the cell empty.
constexpr Legend LEGEND[] = {
    {'.', 0},  {' ', 0},  {'#', 1},  {'I', 2},  {'=', 3},  {'W', 4},  {'-', 5},  {'"', 6},  {'c', 7},
    {'%', 8},  {'|', 9},  {'^', 10}, {'T', 11}, {'L', 12}, {'v', 13}, {'*', 14}, {'p', 15}, {'o', 16},
    {'x', 17}, {'V', 18}, {'>', 19}, {'H', 20},
};

using namespace pal;

// Stone ramp shade with light noise, for rough surfaces.
uint8_t rough(const Ramp& r, double b, int x, int y, uint32_t seed, double amount = 0.25) {
    // The noise is centred on zero, so `amount` shifts the brightness by at most half its size
    // either way before the result is clamped and spread over shades 0 to count-1.
    const double n = noise2(x * 0.5, y * 0.5, seed) - 0.5;
    const double v = std::clamp(b + n * amount, 0.0, 1.0) * (r.count - 1);
    int s = int(v);
    // The fractional part is ordered-dithered: with v = 5.3 a pixel takes shade 6 where the Bayer
    // threshold is below 0.3, else shade 5.
    if (v - s > bayer(x, y)) ++s;
    // Shade 0 of the ramp is never used, even on fully dark pixels.
    return r.at(std::max(1, s));
}

Canvas stone_block(uint32_t seed) {
    Canvas t(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // two courses of blocks, offset by half a block
            const int course = y / 8, bx = (x + (course ? 8 : 0)) % 16, by = y % 8;
            double b = 0.5;
            if (by == 0 || bx == 0) b = 0.78;          // lit top and left edges of each block
            else if (by == 7 || bx == 15) b = 0.16;    // mortar shadow
            // Each row darkens by 0.012, about 0.18 from the top of the tile to the bottom.
            b -= y * 0.012;
            t.set(x, y, rough(STONE, b, x, y, seed));
        }
    for (int x = 0; x < 16; ++x) t.set(x, 0, STONE.at(14));  // the walking surface catches the light
    return t;
}

Canvas brick_block() {
    Canvas t(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Bricks are 8 x 4 pixels, with every odd row shifted by 4; mortar pixels take a flat
            // stone shade and skip the noise.
            const int row = y / 4, bx = (x + (row % 2) * 4) % 8, by = y % 4;
            double b = 0.55;
            if (by == 3 || bx == 7) {
                t.set(x, y, STONE.at(3));
                continue;
            }
            if (by == 0) b = 0.8;
            else if (by == 2) b = 0.4;
            t.set(x, y, rough(RED, b, x, y, 808, 0.3));
        }
    for (int x = 0; x < 16; ++x) t.set(x, 0, RED.at(13));
    return t;
}

Canvas girder() {
    Canvas t(16, 16);
    for (int x = 0; x < 16; ++x) {
        t.set(x, 0, STEEL.at(14));
        // Rows 1 and 2 of the upper flange take shades 9 and 8, and row 3 a dark 4 under them.
        for (int y = 1; y <= 3; ++y) t.set(x, y, STEEL.at(y == 3 ? 4 : 10 - y));
        t.set(x, 12, STEEL.at(9));
        t.set(x, 13, STEEL.at(6));
        t.set(x, 14, STEEL.at(4));
        t.set(x, 15, STEEL.at(2));
    }
    // the lattice between the flanges
    for (int i = 0; i < 8; ++i) {
        const int y = 4 + i;
        for (int w = 0; w < 2; ++w) {
            t.set((i + w) % 16, y, STEEL.at(8 - w * 3));
            t.set((15 - i - w + 16) % 16, y, STEEL.at(7 - w * 3));
            t.set((8 + i + w) % 16, y, STEEL.at(8 - w * 3));
            t.set((7 - i - w + 16) % 16, y, STEEL.at(7 - w * 3));
        }
    }
    for (int x : {1, 5, 10, 14}) t.set(x, 2, STEEL.at(15));  // rivets
    return t;
}

Canvas earth() {
    Canvas t(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) t.set(x, y, rough(STONE, 0.42 - y * 0.012, x, y, 606, 0.5));
    // grass on top with blades hanging over the edge of the soil
    for (int x = 0; x < 16; ++x) {
        // Noise below 1, scaled by 3 and truncated, gives a grass depth of 3 to 5 rows for each
        // column, with a dark shade just under it.
        const int depth = 3 + int(noise2(x * 0.7, 0, 66) * 3);
        // Every third column is slightly brighter, for separate blades.
        for (int y = 0; y < depth; ++y) t.set(x, y, GREEN.atf(0.85 - y * 0.16 + (x % 3 == 0 ? 0.08 : 0)));
        t.set(x, depth, GREEN.at(3));
    }
    for (int i = 0; i < 4; ++i) t.set(2 + i * 4, 9 + (i % 2) * 3, STONE.at(11));  // pebbles
    return t;
}

Canvas rope_bridge() {
    Canvas t(16, 16);
    for (int x = 0; x < 16; ++x) {
        t.set(x, 0, GOLD.at(5));  // the rope
        // Columns 3, 7, 11 and 15 keep only the rope, leaving gaps between the four planks.
        if (x % 4 == 3) continue;  // gaps between the planks
        t.set(x, 1, STONE.at(12));
        t.set(x, 2, STONE.at(9));
        t.set(x, 3, STONE.at(5));
    }
    for (int x = 1; x < 16; x += 4) {
        t.set(x, 4, GOLD.at(4));  // rope lashings under the planks
        t.set(x + 1, 5, GOLD.at(3));
    }
    return t;
}

Canvas pillar(int kind) {  // 0 shaft, 1 capital, 2 base
    Canvas t(16, 16);
    for (int y = 0; y < 16; ++y) {
        int half = 4;
        // A capital's half-width is 7 on rows 0 to 2, then 6 and 5; a base widens from 5 on row 11
        // to 7 on rows 13 to 15; the shaft keeps 4, x 4 to 11.
        if (kind == 1 && y < 5) half = 7 - (y > 2 ? y - 2 : 0);
        if (kind == 2 && y > 10) half = 4 + (y - 10 > 3 ? 3 : y - 10);
        for (int x = 8 - half; x < 8 + half; ++x) {
            // nx runs from about -1 to 1 across the column, so light_of shades it as a round shaft
            // lit from the left.
            const double nx = (x + 0.5 - 8) / half;
            double b = light_of(nx * 0.95, 0) * 0.9;
            if (kind == 0 && (x - (8 - half)) % 3 == 2) b -= 0.12;  // fluting
            t.set(x, y, rough(STONE, b, x, y, 202, 0.15));
        }
    }
    t.outline(INK);
    // For a shaft, any ink pixel in the top and bottom rows between x 4 and 11 is replaced by the
    // pixel just inward of it.
    if (kind == 0)  // let the shaft run on above and below
        for (int y : {0, 15})
            for (int x = 0; x < 16; ++x)
                if (t.get(x, y) == INK && (x > 3 && x < 12)) t.set(x, y, t.get(x, y == 0 ? 1 : 14));
    return t;
}

Canvas window_tile() {
    Canvas t(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) t.set(x, y, rough(STONE, 0.3, x, y, 404, 0.3));
    for (int y = 3; y < 15; ++y)
        for (int x = 4; x < 12; ++x) {
            const double dx = x + 0.5 - 8, dy = y + 0.5 - 7;
            // Above row 7 only pixels within radius 4 of (8, 7) are glass, which rounds the top of
            // the window; below that the glass is a plain rectangle, x 4 to 11.
            if (y < 7 && dx * dx + dy * dy > 16) continue;  // the arch
            t.set(x, y, AMBER.atf(0.95 - (y - 3) * 0.04));
        }
    for (int y = 4; y < 15; ++y) t.set(8, y, STONE.at(3));  // mullion
    for (int x = 4; x < 12; ++x) t.set(x, 10, STONE.at(3));
    for (int x = 3; x < 13; ++x) t.set(x, 15, STONE.at(11));  // sill
    return t;
}

Canvas chain() {
    Canvas t(16, 16);
    for (int y = 0; y < 16; ++y) {
        // The tile holds four links of 4 rows: even links are open rings, x 6 to 9, and odd links
        // are solid two-pixel bars lit on their upper half.
        const int link = y / 4, ly = y % 4;
        if (link % 2 == 0) {
            if (ly == 0 || ly == 3) {
                t.set(7, y, STEEL.at(10));
                t.set(8, y, STEEL.at(7));
            } else {
                t.set(6, y, STEEL.at(12));
                t.set(9, y, STEEL.at(5));
            }
        } else {
            t.set(7, y, STEEL.at(ly < 2 ? 11 : 6));
            t.set(8, y, STEEL.at(ly < 2 ? 8 : 4));
        }
    }
    return t;
}

// A rider's position snaps to a multiple of 16 and his sprite starts 9 pixels left of it, so his body is
// centred about 4.5 pixels into a shaft cell: the cage's light beam is centred there and the posts stand
// between two riders, at 11 to 13.
Canvas shaft() {
    Canvas t(16, 16);
    for (int y = 0; y < 16; ++y) {
        t.set(11, y, STEEL.at(4));
        t.set(12, y, STEEL.at(11));
        t.set(13, y, STEEL.at(6));
        // the lift beam: a faint column of light around the rider
        for (int x = -2; x < 12 - 1; ++x) {
            const int px = (x + 16) % 16;
            if (px >= 11 && px <= 13) continue;
            if ((x + y * 3) % 7 == 0 || ((x == 1 || x == 8) && y % 2 == 0))
                t.set(px, y, TEAL.at(x == 1 || x == 8 ? 3 : 2));
        }
    }
    for (int y : {4, 12}) {
        t.set(12, y, STEEL.at(14));
        t.set(10, y, STEEL.at(9));  // a rung bracket on each side of the post
        t.set(14, y, STEEL.at(9));
    }
    return t;
}

Canvas lift_top() {
    // The shaft is redrawn whole and its top 6 rows are covered with the cage roof: a lit row 0, a
    // dark row 5, and slanted 3-pixel stripes of gold and dark stone between them.
    Canvas t = shaft();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) {
            if (y == 0) t.set(x, y, STEEL.at(14));
            else if (y == 5) t.set(x, y, STEEL.at(2));
            else t.set(x, y, ((x + y) / 3) % 2 ? GOLD.at(y == 1 ? 14 : 12 - y) : STONE.at(2));
        }
    return t;
}

Canvas vines() {
    Canvas t(16, 16);
    for (int v = 0; v < 3; ++v) {
        // Three vines hang at x 3, 8 and 13, 10, 11 and 12 rows long; the rounded sine keeps their
        // sway within one pixel either way.
        const int x0 = 3 + v * 5, len = 10 + (v * 7) % 6;
        for (int y = 0; y < len; ++y) {
            const int x = x0 + int(std::lround(std::sin(y * 0.6 + v) * 1.2));
            t.set(x, y, GREEN.atf(0.7 - y * 0.03));
            // A leaf grows on rows 2, 6 and 10 of each vine.
            if (y % 4 == 2) {
                t.set(x + 1, y, GREEN.at(12));
                t.set(x + 2, y + 1, GREEN.at(9));
            }
        }
    }
    return t;
}

Canvas torch() {
    Canvas t(16, 16);
    for (int y = 9; y < 15; ++y) {
        t.set(7, y, STONE.at(8));
        t.set(8, y, STONE.at(4));
    }
    for (int x = 5; x < 11; ++x) t.set(x, 9, STEEL.at(x < 8 ? 10 : 6));
    // In the flame map 'a' to 'd' take ever brighter fire shades and '.' stays clear; the map is
    // laid at (4, 1), so it ends on row 8, just above the bracket.
    const char* flame[8] = {"....a...", "...ab...", "..abb...", "..bcba..", ".abccb..", ".bcddcb.", ".bcddcb.", "..bccb.."};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const char k = flame[y][x];
            if (k == 'a') t.set(4 + x, 1 + y, FIRE.at(6));
            if (k == 'b') t.set(4 + x, 1 + y, FIRE.at(9));
            if (k == 'c') t.set(4 + x, 1 + y, FIRE.at(12));
            if (k == 'd') t.set(4 + x, 1 + y, FIRE.at(15));
        }
    return t;
}

Canvas pipe(bool vertical) {
    Canvas t(16, 16);
    for (int a = 0; a < 16; ++a)
        for (int k = 5; k < 11; ++k) {
            // Across the 6 pixels of the pipe, k 5 to 10, n runs from about -0.83 to 0.83, so the
            // pipe shades as a round tube whichever way it lies.
            const double n = (k + 0.5 - 8) / 3;
            const uint8_t c = TEAL.atf(light_of(vertical ? n : 0, vertical ? 0 : n) * 0.9);
            if (vertical) t.set(k, a, c);
            else t.set(a, k, c);
        }
    // The coupling is 8 pixels wide, one wider than the pipe on each side, with a dark row after
    // its lit one.
    for (int k = 4; k < 12; ++k) {  // a coupling ring
        const uint8_t c = STEEL.at(k < 8 ? 11 : 5);
        if (vertical) {
            t.set(k, 6, c);
            t.set(k, 7, STEEL.at(3));
        } else {
            t.set(6, k, c);
            t.set(7, k, STEEL.at(3));
        }
    }
    return t;
}

Canvas crystals() {
    Canvas t(16, 16);
    // All three crystals stand on row 15, with their tops at 15 - height + 1.
    const int base[3][3] = {{4, 15, 9}, {9, 15, 13}, {12, 15, 7}};  // x, bottom, height
    for (auto& c : base)
        for (int y = 0; y < c[2]; ++y) {
            // The half-width grows as 2y / height, plus 1 from the third row on: for height 9 the
            // rows are 1, 1, 3, 3, 3, 5, 5, 5, 5 pixels wide.
            const int half = std::max(0, (y * 2) / c[2] + (y > 1 ? 1 : 0));
            for (int x = -half; x <= half; ++x)
                t.set(c[0] + x, c[1] - c[2] + 1 + y, TEAL.at(x < 0 ? 7 : x == 0 ? 5 : 3));
        }
    t.outline(INK);
    return t;
}

Canvas stalactite() {
    Canvas t(16, 16);
    for (int y = 0; y < 14; ++y) {
        // The half-width tapers from 5.5 to about 0.4 over rows 0 to 13; the 0.6 floor keeps dx
        // from growing huge at the tip, leaving room below for the outline.
        const double half = 5.5 * (1 - y / 14.0);
        for (int x = 0; x < 16; ++x) {
            const double dx = (x + 0.5 - 7.5) / std::max(0.6, half);
            if (std::abs(dx) <= 1) t.set(x, y, rough(STONE, light_of(dx * 0.9, 0.2) * 0.7, x, y, 1818, 0.2));
        }
    }
    t.outline(INK);
    return t;
}

Canvas sign() {
    Canvas t(16, 16);
    for (int y = 10; y < 16; ++y) t.set(7, y, STONE.at(6)), t.set(8, y, STONE.at(3));
    t.bevel(1, 2, 14, 10, GOLD.at(13), GOLD.at(9), GOLD.at(4));
    const char* arrow[5] = {"....#...", "#####...", "######..", "#####...", "....#..."};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            if (arrow[y][x] == '#') t.set(4 + x, 4 + y, RED.at(4));
    t.outline(INK);
    return t;
}

Canvas grate() {
    Canvas t(16, 16);
    // Inside the bevel, rows with y % 3 == 1 (4, 7, 10, 13) stay steel bars and the others are
    // cleared to colour 0.
    t.bevel(0, 0, 15, 15, STEEL.at(11), STEEL.at(6), STEEL.at(2));
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            if (y % 3 != 1) t.set(x, y, 0);  // slots the background shows through
            else t.set(x, y, STEEL.at(x < 8 ? 9 : 7));
    return t;
}

}  // namespace

// The order of this list is the tile numbering: element v-1 is drawn for cell value v, so
// reordering it remaps every character of the legend.
std::vector<Canvas> draw_tiles() {
    return {stone_block(101), pillar(0), girder(),   window_tile(), rope_bridge(), earth(),     chain(),
            brick_block(),    shaft(),   lift_top(), pillar(1),     pillar(2),     vines(),     torch(),
            pipe(true),       pipe(false), crystals(), stalactite(), sign(),       grate()};
}

// Lines beginning with ';' are skipped wherever they stand, and every other line is one row; an
// empty line counts as an empty row, and a row shorter than 100 leaves its remaining cells 0.
std::vector<uint8_t> read_level(const std::string& path, std::string& error) {
    std::ifstream f(path);
    if (!f) {
        error = "cannot read " + path + " (run from the source folder)";
        return {};
    }
    std::vector<uint8_t> cells(5000, 0);
    std::string line;
    int row = 0, lineno = 0;
    while (std::getline(f, line)) {
        ++lineno;
        // A trailing carriage return is dropped, so text with Windows line ends reads the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == ';') continue;  // legend and notes
        if (row >= 50) {
            // After 50 rows, lines of only spaces and dots (or empty ones) are ignored; any other
            // line is an error.
            if (line.find_first_not_of(" .") == std::string::npos) continue;
            error = path + ":" + std::to_string(lineno) + ": more than 50 rows";
            return {};
        }
        if (line.size() > 100) {
            error = path + ":" + std::to_string(lineno) + ": a row of more than 100 cells";
            return {};
        }
        for (std::size_t c = 0; c < line.size(); ++c) {
            int value = -1;
            for (const Legend& l : LEGEND)
                if (l.ch == line[c]) value = l.value;
            if (value < 0) {
                // Error positions give the line and a 1-based column, e.g. "level.txt:12:7:
                // unknown cell 'Q'".
                error = path + ":" + std::to_string(lineno) + ":" + std::to_string(c + 1) + ": unknown cell '" +
                        std::string(1, line[c]) + "'";
                return {};
            }
            // Cells are stored row by row, 100 to a row, the order the map file uses.
            cells[std::size_t(row) * 100 + c] = static_cast<uint8_t>(value);
        }
        ++row;
    }
    // Fewer than 50 rows is an error too, so every accepted level fills all 5000 cells.
    if (row != 50) {
        error = path + ": " + std::to_string(row) + " rows, the level has 50";
        return {};
    }
    return cells;
}

}  // namespace art
