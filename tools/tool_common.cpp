// The asset tool's common kit: palette, canvas, noise, font and the format writers.
#include "tool_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>

namespace art {

// ----- palette ------------------------------------------------------------------------------------------
uint8_t Ramp::at(int shade) const {
    // Shades outside the ramp clamp to its ends. A negative step counts down from first; for
    // GREEN{95,16,-1}, at(0) is 95 and at(15) is 80.
    shade = std::clamp(shade, 0, count - 1);
    return static_cast<uint8_t>(step > 0 ? first + shade : first - shade);
}
// Maps 0..1 across the ramp. With 16 shades, 0.5 gives lround(7.5) = 8.
uint8_t Ramp::atf(double b) const { return at(static_cast<int>(std::lround(std::clamp(b, 0.0, 1.0) * (count - 1)))); }

namespace pal {
// Ramps stored bright first name their darkest entry as `first` and step -1.
const Ramp GREY{1, 15, 1};
const Ramp SKIN{16, 16, 1};
const Ramp SUIT{32, 16, 1};
const Ramp RED{48, 16, 1};
const Ramp FIRE{64, 16, 1};
const Ramp GREEN{95, 16, -1};   // 80 brightest: the full health bar
const Ramp PURPLE{111, 16, -1}; // 96 brightest, 99 the nakes' radar dot
const Ramp STONE{112, 16, 1};
const Ramp STEEL{128, 16, 1};
const Ramp GOLD{144, 16, 1};
const Ramp PINK{175, 16, -1};   // 160 brightest, 163 the girls' radar dot
const Ramp STROBE{191, 16, -1}; // 176 brightest .. 191 darkest
const Ramp LETTER{199, 7, -1};  // 193 brightest .. 199
const Ramp PANEL{205, 6, -1};   // 200 lightest .. 205 darkest
const Ramp ENERGY{221, 16, -1}; // 206 brightest, 208 the full shot bar
const Ramp TEAL{224, 8, 1};
const Ramp AMBER{232, 8, 1};    // 233 level bar empty, 239 full
const Ramp DUSK{240, 11, 1};    // the background's dim fire
}  // namespace pal

namespace {
// Channels are in the 6-bit range 0..63 that fill_ramp clamps to.
struct Rgb {
    double r, g, b;
};

// Fills `ramp` (dark to bright) by interpolating between key colours spread evenly along it.
void fill_ramp(Palette& p, const Ramp& ramp, std::initializer_list<Rgb> keys) {
    // Needs at least two keys. Shade i sits at t along the keys. With 16 shades and 4 keys, i = 5
    // gives t = 1, exactly key 1. The segment index is capped at size - 2, so the last shade, at t
    // = 3, takes segment 2 with f = 1 and lands on the last key.
    const std::vector<Rgb> k(keys);
    for (int i = 0; i < ramp.count; ++i) {
        const double t = ramp.count == 1 ? 0.0 : double(i) / (ramp.count - 1) * (k.size() - 1);
        const std::size_t a = std::min<std::size_t>(static_cast<std::size_t>(t), k.size() - 2);
        const double f = t - a;
        const Rgb c{k[a].r + (k[a + 1].r - k[a].r) * f, k[a].g + (k[a + 1].g - k[a].g) * f,
                    k[a].b + (k[a + 1].b - k[a].b) * f};
        // Goes through ramp.at, so shade 0 is always the darkest entry. The keys run dark to
        // bright whichever way the ramp is stored.
        const int idx = ramp.at(i);
        // Each entry takes three bytes (r, g, b) at idx * 3, in 6-bit values.
        p[idx * 3 + 0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0, 63.0)));
        p[idx * 3 + 1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0, 63.0)));
        p[idx * 3 + 2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0, 63.0)));
    }
}

void set_entry(Palette& p, int idx, int r, int g, int b) {
    p[idx * 3] = static_cast<uint8_t>(r);
    p[idx * 3 + 1] = static_cast<uint8_t>(g);
    p[idx * 3 + 2] = static_cast<uint8_t>(b);
}

Palette make_palette() {
    // Every entry no fill or set_entry reaches stays 0, 0, 0.
    Palette p{};
    using namespace pal;
    fill_ramp(p, GREY, {{3, 2, 5}, {14, 13, 17}, {32, 31, 35}, {62, 62, 63}});
    fill_ramp(p, SKIN, {{8, 3, 2}, {30, 15, 9}, {50, 33, 22}, {63, 52, 42}});
    fill_ramp(p, SUIT, {{2, 3, 10}, {6, 12, 30}, {16, 30, 52}, {44, 56, 63}});
    fill_ramp(p, RED, {{8, 1, 2}, {30, 4, 5}, {52, 14, 10}, {63, 42, 36}});
    fill_ramp(p, FIRE, {{6, 1, 1}, {32, 4, 1}, {56, 20, 2}, {63, 44, 6}, {63, 61, 40}});
    fill_ramp(p, GREEN, {{1, 6, 3}, {6, 22, 6}, {22, 44, 8}, {52, 63, 30}});
    fill_ramp(p, PURPLE, {{6, 1, 9}, {22, 6, 30}, {42, 18, 50}, {62, 46, 63}});
    fill_ramp(p, STONE, {{5, 3, 3}, {18, 13, 10}, {36, 28, 20}, {58, 50, 38}});
    fill_ramp(p, STEEL, {{3, 4, 7}, {13, 16, 22}, {30, 34, 42}, {56, 60, 63}});
    fill_ramp(p, GOLD, {{8, 4, 0}, {32, 20, 2}, {54, 42, 8}, {63, 60, 36}});
    fill_ramp(p, PINK, {{10, 2, 6}, {36, 8, 24}, {58, 26, 44}, {63, 50, 58}});
    fill_ramp(p, STROBE, {{2, 5, 7}, {4, 18, 24}, {14, 44, 52}, {58, 63, 63}});
    // Written after the ramps before it. At an index a ramp also covers, this colour wins.
    set_entry(p, PLAYER_DOT, 63, 63, 46);
    fill_ramp(p, LETTER, {{26, 12, 0}, {50, 32, 2}, {62, 54, 18}, {63, 62, 44}});
    fill_ramp(p, PANEL, {{3, 3, 9}, {7, 7, 17}, {16, 16, 30}});
    fill_ramp(p, ENERGY, {{2, 4, 14}, {6, 14, 40}, {18, 34, 63}, {50, 58, 63}});
    set_entry(p, ENERGY_EMPTY, 5, 6, 14);
    set_entry(p, 223, 9, 10, 20);
    fill_ramp(p, TEAL, {{2, 10, 12}, {10, 34, 36}, {44, 63, 60}});
    fill_ramp(p, AMBER, {{12, 7, 1}, {18, 11, 2}, {44, 28, 4}, {63, 52, 16}});
    fill_ramp(p, DUSK, {{3, 1, 5}, {12, 2, 9}, {26, 5, 8}, {42, 13, 5}, {54, 27, 6}});
    set_entry(p, SHOT_CORE, 63, 63, 52);
    set_entry(p, 252, 63, 50, 20);
    set_entry(p, 253, 48, 24, 6);
    set_entry(p, 254, 20, 8, 4);
    return p;
}
}  // namespace

const Palette& game_palette() {
    // Built once, on the first call, and shared by every caller afterwards.
    static const Palette p = make_palette();
    return p;
}

// ----- noise --------------------------------------------------------------------------------------------
namespace {
// Hashes the integer point and seed to a value in [0, 1) using the low 24 bits over 2^24. The same
// inputs always give the same value.
double lattice(int x, int y, uint32_t seed) {
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8da6b343u) ^ (static_cast<uint32_t>(y) * 0xd8163841u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffffff) / 16777216.0;
}
// Smoothstep, 3t² - 2t³, is flat at 0 and 1, so the blend has no kinks at lattice lines.
double smooth(double t) { return t * t * (3 - 2 * t); }
}  // namespace

// Value noise: the four corner values are blended with smoothed weights, giving a result in [0,
// 1). floor keeps negative inputs right; -0.25 uses cell -1 with fraction 0.75.
double noise2(double x, double y, uint32_t seed) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const double fx = smooth(x - xi), fy = smooth(y - yi);
    const double a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
    const double c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Each octave has half the amplitude of the one before, a 2.03 times higher frequency and its own
// seed. Dividing by the summed amplitudes keeps the result in [0, 1), which needs octaves of at
// least 1.
double fbm(double x, double y, uint32_t seed, int octaves) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise2(x, y, seed + 101u * i);
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

// A 4×4 ordered-dither threshold from 0.5/16 to 15.5/16. x & 3 also wraps negative coordinates
// into the table.
double bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// Treats (nx, ny) as the slope of a surface normal, with nz filling in the unit length. A flat
// point, (0, 0), gives 0.22 + 0.78 × 0.58 ≈ 0.67, while faces turned away keep the 0.22 floor.
double light_of(double nx, double ny) {
    const double nz2 = std::max(0.0, 1.0 - nx * nx - ny * ny);
    const double nz = std::sqrt(nz2);
    // the light comes from the top left and a little from the front
    const double lx = -0.55, ly = -0.6, lz = 0.58;
    const double d = nx * lx + ny * ly + nz * lz;
    return std::clamp(0.22 + 0.78 * std::max(0.0, d), 0.0, 1.0);
}

// ----- canvas -------------------------------------------------------------------------------------------
void Canvas::fill_rect(int x1, int y1, int x2, int y2, uint8_t c) {
    // Both corners are inclusive, so (0, 0, 1, 1) fills 4 pixels.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) set(x, y, c);
}

void Canvas::frame_rect(int x1, int y1, int x2, int y2, uint8_t c) {
    line(x1, y1, x2, y1, c);
    line(x1, y2, x2, y2, c);
    line(x1, y1, x1, y2, c);
    line(x2, y1, x2, y2, c);
}

// Integer line drawing for every direction, with both endpoints set.
void Canvas::line(int x1, int y1, int x2, int y2, uint8_t c) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x1, y1, c);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// The light lines take the top and left edges, including the top-right and bottom-left corners.
// The shade lines start one pixel in so they do not overwrite them.
void Canvas::bevel(int x1, int y1, int x2, int y2, uint8_t light, uint8_t face, uint8_t shade) {
    fill_rect(x1, y1, x2, y2, face);
    line(x1, y1, x2, y1, light);
    line(x1, y1, x1, y2, light);
    line(x1 + 1, y2, x2, y2, shade);
    line(x2, y1 + 1, x2, y2, shade);
}

// With `transparent`, pixel value 0 in the source is skipped.
void Canvas::blit(const Canvas& src, int x, int y, bool transparent) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) {
            const uint8_t c = src.get(i, j);
            if (c || !transparent) set(x + i, y + j, c);
        }
}

Canvas Canvas::mirrored() const {
    Canvas m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.set(w - 1 - x, y, get(x, y));
    return m;
}

Canvas Canvas::crop(int x, int y, int width, int height) const {
    Canvas m(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) m.set(i, j, get(x + i, y + j));
    return m;
}

void Canvas::outline(uint8_t ink) {
    // Tests against a copy, so ink placed in this pass does not count as filled and the outline
    // stays one pixel thick. Only the four side neighbours count.
    const std::vector<uint8_t> src = px;
    auto filled = [&](int x, int y) { return in(x, y) && src[std::size_t(y) * w + x] != 0; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!filled(x, y) && (filled(x - 1, y) || filled(x + 1, y) || filled(x, y - 1) || filled(x, y + 1)))
                set(x, y, ink);
}

// Returns -1 for a blank canvas.
int Canvas::lowest_row() const {
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            if (get(x, y)) return y;
    return -1;
}

// Moves the picture vertically so its lowest non-blank row becomes `row`. A blank canvas, or one
// already in place, is left alone.
void Canvas::stand_on(int row) {
    const int low = lowest_row();
    if (low < 0 || low == row) return;
    Canvas moved(w, h);
    moved.blit(*this, 0, row - low);
    *this = std::move(moved);
}

// ----- text ----------------------------------------------------------------------------------------------
std::array<uint8_t, 7> glyph(char c) {
    struct G {
        char c;
        const char* rows[7];
    };
    static const G font[] = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
        {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
        {'0', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
        {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
        {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
        {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    };
    // A character missing from the font returns all-zero rows and draws as a blank. Column 0 is
    // bit 0x10, so ".###." is stored as 0x0E.
    std::array<uint8_t, 7> out{};
    for (const G& g : font)
        if (g.c == c)
            for (int r = 0; r < 7; ++r) {
                uint8_t bits = 0;
                for (int i = 0; i < 5; ++i)
                    if (g.rows[r][i] == '#') bits |= static_cast<uint8_t>(0x10 >> i);
                out[r] = bits;
            }
    return out;
}

namespace {
// Any cell outside the 5×7 grid reads as empty, which lets neighbour tests at the edges go without
// bounds checks.
bool glyph_bit(const std::array<uint8_t, 7>& g, int col, int row) {
    if (col < 0 || col > 4 || row < 0 || row > 6) return false;
    return (g[row] >> (4 - col)) & 1;
}

// The mask of a glyph scaled up: every cell of the font is a point of a stroke, and neighbouring points
// (diagonals too, where no square corner joins them) are joined by round-ended strokes, so the capitals
// look drawn rather than blocky.
Canvas glyph_mask(char ch, int sx, int sy) {
    const auto g = glyph(ch);
    Canvas m(5 * sx, 7 * sy);
    // Each stroke's radius is 0.62 of the smaller scale; with sx = 4 and sy = 5 it is 2.48, so
    // strokes from neighbouring cells overlap into solid lines.
    const double r = std::min(sx, sy) * 0.62;
    // Marks every pixel whose centre lies within r of the segment, scanning the whole mask on each
    // call.
    auto stroke = [&](double x1, double y1, double x2, double y2) {
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                const double px = x + 0.5, py = y + 0.5, dx = x2 - x1, dy = y2 - y1;
                const double len2 = dx * dx + dy * dy;
                const double t = len2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len2, 0.0, 1.0) : 0.0;
                const double ex = px - (x1 + t * dx), ey = py - (y1 + t * dy);
                if (ex * ex + ey * ey <= r * r) m.set(x, y, 1);
            }
    };
    auto centre_x = [&](int c) { return c * sx + sx / 2.0; };
    auto centre_y = [&](int rr) { return rr * sy + sy / 2.0; };
    for (int rr = 0; rr < 7; ++rr)
        for (int c = 0; c < 5; ++c) {
            if (!glyph_bit(g, c, rr)) continue;
            // A zero-length stroke draws a round dot, so a cell with no neighbours still shows.
            stroke(centre_x(c), centre_y(rr), centre_x(c), centre_y(rr));
            if (glyph_bit(g, c + 1, rr)) stroke(centre_x(c), centre_y(rr), centre_x(c + 1), centre_y(rr));
            if (glyph_bit(g, c, rr + 1)) stroke(centre_x(c), centre_y(rr), centre_x(c), centre_y(rr + 1));
            // A diagonal is drawn only when neither cell at the square corner is set, as in the
            // bottom of 'V'.
            for (int d = -1; d <= 1; d += 2)
                if (glyph_bit(g, c + d, rr + 1) && !glyph_bit(g, c + d, rr) && !glyph_bit(g, c, rr + 1))
                    stroke(centre_x(c), centre_y(rr), centre_x(c + d), centre_y(rr + 1));
        }
    return m;
}
}  // namespace

// Each glyph is 5 * sx wide, with spacing between glyphs but none after the last. For "AB" with sx
// = 3 and spacing 2, that is 2 × 17 - 2 = 32.
int BigText::width(const std::string& s) const {
    if (s.empty()) return 0;
    return static_cast<int>(s.size()) * (5 * sx + spacing) - spacing;
}

void BigText::draw(Canvas& c, int x0, int y0, const std::string& s) const {
    // the whole line as one mask so that the shading runs across the letters
    const int w = width(s) + 4, h = height() + 4;
    Canvas mask(w, h);
    for (std::size_t i = 0; i < s.size(); ++i) mask.blit(glyph_mask(s[i], sx, sy), 1 + int(i) * (5 * sx + spacing), 1);
    auto on = [&](int x, int y) { return mask.get(x, y) != 0; };
    // The shadow marks pixels whose mask is lit up and to the left by one to two pixels. It is
    // drawn first so the outline and letters cover it, and a shadow of 0 skips it.
    if (shadow)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (on(x - 2, y - 2) || on(x - 1, y - 2) || on(x - 2, y - 1)) c.set(x0 + x - 1, y0 + y - 1, shadow);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (on(x, y)) continue;
            // Ink goes on every empty pixel that touches a letter at a side.
            if (on(x - 1, y) || on(x + 1, y) || on(x, y - 1) || on(x, y + 1)) c.set(x0 + x - 1, y0 + y - 1, ink);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!on(x, y)) continue;
            // a gradient from bright at the top to darker at the bottom, with a second bright band low down
            // as polished metal shows it
            const double t = double(y - 1) / std::max(1, height() - 1);
            double b = t < 0.45 ? 0.95 - t * 0.9 : 0.45 + (t - 0.45) * 0.6;
            if (!on(x, y - 1) || !on(x - 1, y)) b = 1.0;             // lit edge
            else if (!on(x, y + 1) || !on(x + 1, y)) b = 0.12;       // shaded edge
            // The dither shifts the brightness by up to ±0.07, so neighbouring shades mix.
            b += (bayer(x, y) - 0.5) * 0.14;
            c.set(x0 + x - 1, y0 + y - 1, ramp.atf(b));
        }
}

// Uses the unscaled font with a 6-pixel advance: 5 columns and a 1-pixel gap.
void small_text(Canvas& c, int x, int y, const std::string& s, uint8_t color) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto g = glyph(s[i]);
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                if (glyph_bit(g, k, r)) c.set(x + int(i) * 6 + k, y + r, color);
    }
}

// ----- file writers -------------------------------------------------------------------------------------
void put_word(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Width and height go first as 16-bit words, then the w × h pixel bytes row by row.
void append_image(std::vector<uint8_t>& out, const Canvas& c) {
    put_word(out, static_cast<uint16_t>(c.w));
    put_word(out, static_cast<uint16_t>(c.h));
    out.insert(out.end(), c.px.begin(), c.px.end());
}

// The 128-byte header is written first, and the run-length encoded rows are appended after it.
std::vector<uint8_t> encode_pcx(const Canvas& c, const Palette& pal6) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version: 256 colours with the palette at the end
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel
    auto word_at = [&](std::size_t at, int v) {
        out[at] = static_cast<uint8_t>(v & 0xff);
        out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
    };
    word_at(4, 0);
    word_at(6, 0);
    word_at(8, c.w - 1);
    word_at(10, c.h - 1);
    word_at(12, 72);
    word_at(14, 72);
    out[65] = 1;            // one plane
    word_at(66, c.w);       // bytes per line (even for our widths)
    word_at(68, 1);         // colour palette
    word_at(70, c.w);
    word_at(72, c.h);
    for (int y = 0; y < c.h; ++y) {
        // runs never cross a line, as readers of the format expect
        int x = 0;
        while (x < c.w) {
            const uint8_t v = c.get(x, y);
            int run = 1;
            while (x + run < c.w && run < 63 && c.get(x + run, y) == v) ++run;
            // A lone pixel of 0xC0 or above would read as a count byte, so it is written as a run
            // of one; 0xC5 becomes C1 C5.
            if (run > 1 || v >= 0xC0) {
                out.push_back(static_cast<uint8_t>(0xC0 | run));
                out.push_back(v);
            } else {
                out.push_back(v);
            }
            x += run;
        }
    }
    // Marker 12 is followed by 768 palette bytes widened from 6 to 8 bits: 63 becomes 255, 32
    // becomes 130 and 0 stays 0.
    out.push_back(12);
    for (uint8_t v : pal6) out.push_back(static_cast<uint8_t>((v << 2) | (v >> 4)));
    return out;
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", path.c_str());
        return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the file, so a write that only fails on flush is still caught by the check
    // below.
    f.close();
    if (!f) {
        std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace art
