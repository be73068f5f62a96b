// When the window gives up its renderer for the software one: only when showing the pictures, not the game's
// own work, is what costs, and more than a quarter of a frame at 35 a second.
#include <gtest/gtest.h>

#include "platform/sdl/present_cost.h"

namespace {

using platform::PresentCostSample;

TEST(PresentCost, OnlyARendererDrawingOnTheCpuIsTooDear) {
    struct Case {
        const char* what;
        PresentCostSample sample;  // 60 pictures: CPU seconds of the process, the game's thread, its presenting
        bool too_dear;
    } cases[] = {
        {"a graphics card", {60, 0.15, 0.12, 0.02}, false},
        {"the software renderer at 1280 x 960", {60, 0.20, 0.19, 0.12}, false},
        {"OpenGL drawn by the CPU, in the game's thread", {60, 2.4, 1.0, 0.9}, true},
        {"Direct3D drawn by the CPU in threads of its own", {60, 2.8, 0.2, 0.05}, true},
        {"a slow machine whose own work costs more", {60, 1.2, 1.1, 0.5}, false},
        {"just under a quarter of a frame each", {60, 0.45, 0.05, 0.0}, false},
        {"just over a quarter of a frame each", {60, 0.50, 0.05, 0.0}, true},
        {"nothing shown", {0, 0, 0, 0}, false},
        {"a clock that cannot tell", {60, -1, 0.1, 0.05}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::presenting_too_dear(c.sample), c.too_dear);
    }
}

}  // namespace
