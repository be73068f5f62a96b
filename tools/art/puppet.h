// A figure built of shaded capsules and ellipses, turned about its upright axis and drawn with the light
// from the top left, a dark line where a nearer part crosses a farther one, and a dark outline.
#pragma once

#include <cmath>
#include <vector>

#include "kit/tool_common.h"

namespace art {

struct Puppet {
    // The figure's own axes: f forward (the way it faces), s to its left side, y down. `yaw` 0 faces right,
    // 90 faces the viewer, 180 faces left.
    double cx = 0, yaw = 0, scale = 1, oy = 0;

    struct P {
        double x, y, depth;
    };
    P at(double f, double s, double y) const {
        const double a = yaw * M_PI / 180.0;
        return {cx + (f * std::cos(a) + s * std::sin(a)) * scale, oy + y * scale, f * std::sin(a) - s * std::cos(a)};
    }

    struct Shape {
        bool capsule;
        double x1, y1, x2, y2, r;  // capsule: axis and radius; ellipse: centre, radii in x2/y2
        double depth;
        Ramp ramp;
        double bias;
    };
    std::vector<Shape> shapes;

    void capsule(P a, P b, double r, const Ramp& ramp, double bias = 0, double depth_bias = 0) {
        shapes.push_back({true, a.x, a.y, b.x, b.y, r * scale, (a.depth + b.depth) / 2 + depth_bias, ramp, bias});
    }
    void ellipse(P c, double rx, double ry, const Ramp& ramp, double bias = 0, double depth_bias = 0) {
        shapes.push_back({false, c.x, c.y, rx * scale, ry * scale, 0, c.depth + depth_bias, ramp, bias});
    }

    // Draws into a w x h canvas; `lines` adds the dark lines between parts at different depths.
    Canvas render(int w, int h, bool lines = true, bool outline = true) const;
};

}  // namespace art
