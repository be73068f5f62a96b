// Noise, dither and light for the recipes, and the indexed canvas they draw on.
#include "kit/tool_common.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {
// Hashes an integer lattice point and a seed into [0, 1). It keeps the low 24 bits and divides by
// 2^24, so the largest result is just under 1. The same point and seed always give the same value.
double lattice(int x, int y, uint32_t seed) {
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8da6b343u) ^ (static_cast<uint32_t>(y) * 0xd8163841u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffffff) / 16777216.0;
}
// Smoothstep 3t² − 2t³: 0 at 0 and 1 at 1, with zero slope at both ends, so cell borders do not
// show. For example, t = 0.25 gives 0.15625.
double smooth(double t) { return t * t * (3 - 2 * t); }
}  // namespace

// Value noise in [0, 1). It blends the four lattice values around the point, weighted by the
// smoothed fractions. floor keeps negative coordinates correct: x = −0.3 gives xi = −1 and a
// fraction of 0.7.
double noise2(double x, double y, uint32_t seed) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const double fx = smooth(x - xi), fy = smooth(y - yi);
    const double a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
    const double c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
    // Blends a to b and c to d along x, then blends the two rows along y.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Sums octaves, each at 2.03 times the previous frequency and half its amplitude, with a seed
// offset of 101 per octave. Dividing by the total amplitude keeps the result in noise2's range;
// with three octaves that total is 0.875.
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

// Threshold from a 4 × 4 ordered-dither matrix, spread evenly in (0, 1): a cell value of 0 gives
// 0.03125 and 15 gives 0.96875. The & 3 tiles the matrix over any coordinate.
double bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// Lambert lighting. (nx, ny) are taken as the x and y of a unit normal, and z is rebuilt from
// them; z becomes 0 when nx² + ny² exceeds 1. The 0.22 term is a floor of ambient light. A normal
// facing straight out, (0, 0), gives 0.22 + 0.78 × 0.58 = 0.6724.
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
    // Both corners are inclusive; if x1 > x2 or y1 > y2, nothing is drawn.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) set(x, y, c);
}

// Corner pixels are drawn twice, each time with the same colour.
void Canvas::frame_rect(int x1, int y1, int x2, int y2, uint8_t c) {
    line(x1, y1, x2, y1, c);
    line(x1, y2, x2, y2, c);
    line(x1, y1, x1, y2, c);
    line(x2, y1, x2, y2, c);
}

// Integer Bresenham line for every direction. Both endpoints are drawn, and err tracks the sum of
// the x and y errors.
void Canvas::line(int x1, int y1, int x2, int y2, uint8_t c) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x1, y1, c);
        if (x1 == x2 && y1 == y2) break;
        // Decides whether to step in x, in y, or in both for a diagonal step; the doubled error
        // avoids fractions.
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

// The top and left edges are light; the bottom and right edges start one pixel in, so the
// top-right and bottom-left corners stay light and only the bottom-right corner is shaded.
void Canvas::bevel(int x1, int y1, int x2, int y2, uint8_t light, uint8_t face, uint8_t shade) {
    fill_rect(x1, y1, x2, y2, face);
    line(x1, y1, x2, y1, light);
    line(x1, y1, x1, y2, light);
    line(x1 + 1, y2, x2, y2, shade);
    line(x2, y1 + 1, x2, y2, shade);
}

// When transparent is set, colour 0 in the source is skipped, so zero pixels leave the destination
// as it was.
void Canvas::blit(const Canvas& src, int x, int y, bool transparent) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) {
            const uint8_t c = src.get(i, j);
            if (c || !transparent) set(x + i, y + j, c);
        }
}

// Flips horizontally: column x moves to column w − 1 − x.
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

// Works from a copy of the pixels, so ink laid during the pass never counts as filled for later
// pixels. Only empty pixels with a filled 4-neighbour are inked, and neighbours beyond the canvas
// edge count as empty.
void Canvas::outline(uint8_t ink) {
    const std::vector<uint8_t> src = px;
    auto filled = [&](int x, int y) { return in(x, y) && src[std::size_t(y) * w + x] != 0; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!filled(x, y) && (filled(x - 1, y) || filled(x + 1, y) || filled(x, y - 1) || filled(x, y + 1)))
                set(x, y, ink);
}

// Scans from the bottom for the first row with a nonzero pixel; returns −1 for an empty canvas.
int Canvas::lowest_row() const {
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            if (get(x, y)) return y;
    return -1;
}

// Shifts the picture vertically so that its lowest drawn row lands on row. For example, low 20 and
// row 25 move everything down by 5. The picture is blitted into a fresh canvas of the same size.
void Canvas::stand_on(int row) {
    const int low = lowest_row();
    // An empty canvas, or one already standing on row, is left alone.
    if (low < 0 || low == row) return;
    Canvas moved(w, h);
    moved.blit(*this, 0, row - low);
    *this = std::move(moved);
}

}  // namespace art
