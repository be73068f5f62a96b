// The shaded figure renderer shared by the player, the girls, the nakes and the simmers.
#include "art/puppet.h"

#include <algorithm>

namespace art {

// Shapes are painted in order of rising depth, so a shape with a larger depth overwrites what lies
// under it; `id` records which shape owns each pixel, and the two passes after it work from that
// map.
Canvas Puppet::render(int w, int h, bool lines, bool outline) const {
    std::vector<std::size_t> order(shapes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A stable sort lets shapes of equal depth keep the order they were added in, so the later one
    // still draws on top.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return shapes[a].depth < shapes[b].depth; });

    Canvas c(w, h);
    // Holds, for each pixel, the index in `shapes` of the last shape painted there, or -1 where
    // nothing was painted.
    std::vector<int> id(std::size_t(w) * h, -1);
    for (std::size_t k : order) {
        const Shape& s = shapes[k];
        double minx, maxx, miny, maxy;
        if (s.capsule) {
            minx = std::min(s.x1, s.x2) - s.r;
            maxx = std::max(s.x1, s.x2) + s.r;
            miny = std::min(s.y1, s.y2) - s.r;
            maxy = std::max(s.y1, s.y2) + s.r;
        } else {
            // An ellipse keeps its radii in x2 and y2, so its box is the centre plus or minus
            // those radii.
            minx = s.x1 - s.x2;
            maxx = s.x1 + s.x2;
            miny = s.y1 - s.y2;
            maxy = s.y1 + s.y2;
        }
        for (int y = std::max(0, int(std::floor(miny))); y <= std::min(h - 1, int(std::ceil(maxy))); ++y)
            for (int x = std::max(0, int(std::floor(minx))); x <= std::min(w - 1, int(std::ceil(maxx))); ++x) {
                // Each pixel is tested at its centre.
                const double px = x + 0.5, py = y + 0.5;
                double nx, ny;
                if (s.capsule) {
                    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
                    const double len2 = dx * dx + dy * dy;
                    // Projects the pixel onto the axis and clamps t to [0, 1], so the ends become
                    // round caps; a zero-length axis gives t 0 and a plain disc. Example: axis
                    // (0,0) to (10,0), r 2, centre (12.5, 0.5) gives t 1.25, clamped to 1, nx
                    // 1.25, so the pixel is outside.
                    double t = len2 > 0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / len2 : 0;
                    t = std::clamp(t, 0.0, 1.0);
                    nx = (px - (s.x1 + t * dx)) / s.r;
                    ny = (py - (s.y1 + t * dy)) / s.r;
                } else {
                    nx = (px - s.x1) / s.x2;
                    ny = (py - s.y1) / s.y2;
                }
                // After dividing by the radius, the shape is exactly the unit disc.
                if (nx * nx + ny * ny > 1.0) continue;
                const double b = light_of(nx, ny) + s.bias;
                // With a ramp of 8 shades, b 0.5 gives v 3.5: shade 3, or 4 where the Bayer
                // threshold at (x, y) is below 0.5.
                const double v = std::clamp(b, 0.0, 1.0) * (s.ramp.count - 1);
                int shade = int(v);
                if (v - shade > bayer(x, y)) ++shade;
                // keep the darkest shade for the lines
                shade = std::max(shade, 1);
                c.set(x, y, s.ramp.at(shade));
                id[std::size_t(y) * w + x] = int(k);
            }
    }
    if (lines) {
        Canvas src = c;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int a = id[std::size_t(y) * w + x];
                if (a < 0) continue;
                const int nb[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (auto& d : nb) {
                    const int nxp = x + d[0], nyp = y + d[1];
                    if (!c.in(nxp, nyp)) continue;
                    const int b = id[std::size_t(nyp) * w + nxp];
                    // Only the farther shape's pixel is darkened, and only when its neighbour is
                    // nearer by more than 1.0, so parts at about the same depth meet without a
                    // line.
                    if (b >= 0 && b != a && shapes[b].depth > shapes[a].depth + 1.0) {
                        src.set(x, y, shapes[a].ramp.at(0));
                        break;
                    }
                }
            }
        c = src;
    }
    if (outline) {
        Canvas src = c;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixels that are already drawn are skipped, and `id` is never updated here, so
                // the outline is one pixel wide and takes the darkest shade of the shape it
                // touches.
                if (src.get(x, y)) continue;
                const int nb[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (auto& d : nb) {
                    const int nxp = x + d[0], nyp = y + d[1];
                    if (!c.in(nxp, nyp)) continue;
                    const int b = id[std::size_t(nyp) * w + nxp];
                    if (b >= 0) {
                        c.set(x, y, shapes[b].ramp.at(0));
                        break;
                    }
                }
            }
    }
    return c;
}

}  // namespace art
