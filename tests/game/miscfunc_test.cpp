// The small helpers: point in a box, value in a range, zero-padded number texts.
#include <gtest/gtest.h>

#include <string>

#include "game/miscfunc.h"

using namespace miscfunc;

// Corners may come in either order only in the sense that a box whose first corner lies right of
// or below the second holds nothing; points on the edges count as inside.
TEST(Miscfunc, RangeIncludesEdgesAndEmptyBoxesHoldNothing) {
    const struct {
        int16_t x, y, x1, y1, x2, y2;
        bool inside;
    } cases[] = {
        {5, 5, 0, 0, 10, 10, true},      {0, 0, 0, 0, 10, 10, true},     {10, 10, 0, 0, 10, 10, true},
        {11, 5, 0, 0, 10, 10, false},    {5, -1, 0, 0, 10, 10, false},   {-5, -5, -10, -10, -1, -1, true},
        {3, 3, 3, 3, 3, 3, true},        {5, 5, 10, 0, 0, 10, false},    {5, 5, 0, 10, 10, 0, false},
        {-32768, 32767, -32768, 0, 0, 32767, true},
    };
    for (const auto& c : cases) {
        // The last case puts the point at the int16 limits, so the edge comparisons hold there
        // too.
        EXPECT_EQ(RANGE(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.inside)
            << c.x << "," << c.y << " in " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
    EXPECT_TRUE(BETWEEN(-3, -3, 4));
    EXPECT_TRUE(BETWEEN(4, -3, 4));
    EXPECT_FALSE(BETWEEN(5, -3, 4));
    // Bounds given high before low form an empty range, so even 0, lying between them, is outside.
    EXPECT_FALSE(BETWEEN(0, 1, -1));
}

// Zeros go before the whole text, sign included: -5 at width 3 gives 0-5. A width of zero, a
// negative one or one under the text's length leaves the number as it is.
TEST(Miscfunc, LzPadsWithZerosAndNeverCuts) {
    const struct {
        int32_t i, w;
        const char* text;
    } cases[] = {
        {42, 5, "00042"}, {-5, 3, "0-5"},      {0, 8, "00000000"},  {123456, 3, "123456"}, {7, 0, "7"},
        {7, -4, "7"},     {-2147483647 - 1, 1, "-2147483648"},     {12345678, 8, "12345678"},
    };
    for (const auto& c : cases) EXPECT_EQ(LZ(c.i, c.w), c.text) << c.i << " width " << c.w;
    EXPECT_EQ(LZ(1, 1000).size(), 255u);  // a text holds 255 characters
}
