// Lettering: the house 5 x 7 font, its big shaded capitals and the small plain text.
#include "kit/tool_common.h"

#include <algorithm>
#include <cmath>

namespace art {

// Returns seven row masks of five bits each, with the leftmost column in bit 4 (0x10). For
// example, 'A''s top row ".###." becomes 0x0E. Characters missing from the table, including
// lowercase letters and space, give all zeros, which is a blank cell.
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
    std::array<uint8_t, 7> out{};
    // Linear search; each character appears at most once, so at most one entry fills out.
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
// Columns and rows outside 0–4 and 0–6 read as unset, so neighbour tests at a glyph's edge see
// empty space.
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
    // Pen radius. With sx = sy = 4 it is 2.48, so strokes between centres 4 pixels apart overlap
    // and join.
    const double r = std::min(sx, sy) * 0.62;
    // Sets every mask pixel whose centre lies within r of the segment, using the projection
    // clamped to the segment's ends. The result is a capsule, and a zero-length segment gives a
    // disc. Each stroke scans the whole mask.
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
            // A disc at every set cell, so even an isolated dot appears.
            stroke(centre_x(c), centre_y(rr), centre_x(c), centre_y(rr));
            // Joins only rightward and downward, so each neighbouring pair is stroked once.
            if (glyph_bit(g, c + 1, rr)) stroke(centre_x(c), centre_y(rr), centre_x(c + 1), centre_y(rr));
            if (glyph_bit(g, c, rr + 1)) stroke(centre_x(c), centre_y(rr), centre_x(c), centre_y(rr + 1));
            // A diagonal is drawn only when neither cell between the two is set. In 'X', row 1
            // column 0 joins row 2 column 1 because row 1 column 1 and row 2 column 0 are both
            // empty.
            for (int d = -1; d <= 1; d += 2)
                if (glyph_bit(g, c + d, rr + 1) && !glyph_bit(g, c + d, rr) && !glyph_bit(g, c, rr + 1))
                    stroke(centre_x(c), centre_y(rr), centre_x(c + d), centre_y(rr + 1));
        }
    return m;
}
}  // namespace

// Letters of 5 × sx plus spacing, with no spacing after the last one. For example, "AB" with sx 3
// and spacing 2 is 2 × 17 − 2 = 32.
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
    // The shadow sits 1–2 pixels down and right of the letters. It is drawn first so that the
    // outline and the letters cover it, and a shadow of 0 turns it off.
    if (shadow)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (on(x - 2, y - 2) || on(x - 1, y - 2) || on(x - 2, y - 1)) c.set(x0 + x - 1, y0 + y - 1, shadow);
    // Outline pass: every empty pixel with a 4-neighbour in the mask gets ink.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (on(x, y)) continue;
            if (on(x - 1, y) || on(x + 1, y) || on(x, y - 1) || on(x, y + 1)) c.set(x0 + x - 1, y0 + y - 1, ink);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!on(x, y)) continue;
            // a gradient from bright at the top to darker at the bottom, with a second bright band low down
            // as polished metal shows it
            const double t = double(y - 1) / std::max(1, height() - 1);
            // Falls from 0.95 at t = 0 to 0.545 at t = 0.45, then drops to 0.45 and climbs to 0.78
            // at t = 1.
            double b = t < 0.45 ? 0.95 - t * 0.9 : 0.45 + (t - 0.45) * 0.6;
            // Edge pixels override the gradient. Where a pixel is both a top-or-left edge and a
            // bottom-or-right edge, the lit edge wins.
            if (!on(x, y - 1) || !on(x - 1, y)) b = 1.0;             // lit edge
            else if (!on(x, y + 1) || !on(x + 1, y)) b = 0.12;       // shaded edge
            // Ordered dither of up to ±0.07, so the ramp's steps blend.
            b += (bayer(x, y) - 0.5) * 0.14;
            // atf clamps b to [0, 1] and rounds it to the nearest shade.
            c.set(x0 + x - 1, y0 + y - 1, ramp.atf(b));
        }
}

// Unscaled glyphs on a 6-pixel advance: five columns plus a one-pixel gap. Characters missing from
// the font leave a blank cell, and newlines are not treated specially.
void small_text(Canvas& c, int x, int y, const std::string& s, uint8_t color) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto g = glyph(s[i]);
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                if (glyph_bit(g, k, r)) c.set(x + int(i) * 6 + k, y + r, color);
    }
}

}  // namespace art
