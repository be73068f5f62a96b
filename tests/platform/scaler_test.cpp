// The picture's way into the window: sharp 4:3 (whole multiples, then smoothing only the last fraction) and
// whole multiples only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/scaler.h"

namespace {

using platform::plan_scale;
using platform::ScaleMode;
using platform::ScalePlan;

// The same picture made the slow way: each pixel repeated n times (the smallest multiple that fills the
// place), then scaled down to the place with linear filtering at pixel centres.
uint32_t reference_channel(const std::vector<uint32_t>& src, int sw, int sh, int ow, int oh, int x, int y,
                           int shift) {
    const int nx = (ow + sw - 1) / sw, ny = (oh + sh - 1) / sh;
    const double cx = std::max(0.0, (x + 0.5) * nx * sw / ow - 0.5);
    const double cy = std::max(0.0, (y + 0.5) * ny * sh / oh - 0.5);
    auto at = [&](int ix, int iy) {
        ix = std::min(ix, nx * sw - 1) / nx;
        iy = std::min(iy, ny * sh - 1) / ny;
        return double((src[iy * sw + ix] >> shift) & 0xFF);
    };
    const int x0 = int(cx), y0 = int(cy);
    const double fx = cx - x0, fy = cy - y0;
    const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
    const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
    return uint32_t(top * (1 - fy) + bottom * fy + 0.5);
}

std::vector<uint32_t> test_picture(int w, int h) {
    std::vector<uint32_t> p(std::size_t(w) * h);
    for (int i = 0; i < w * h; ++i) p[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
    return p;
}

std::vector<uint32_t> scale_all(platform::Scaler& s, const std::vector<uint32_t>& src) {
    const ScalePlan& p = s.plan();
    std::vector<uint32_t> out(std::size_t(p.out_w) * p.out_h, 0);
    int first = 0, last = 0;
    if (s.rows_for(0, p.src_h - 1, first, last))
        s.scale(src.data(), 0, p.src_h - 1, out.data() + first * p.out_w, p.out_w);
    return out;
}

TEST(Scaler, SharpMatchesWholeMultipleThenSmoothedDown) {
    // A small picture into a few places: exact multiples, a fraction in one direction, both, and a place
    // smaller than the picture.
    const int sw = 8, sh = 5;
    const auto src = test_picture(sw, sh);
    for (auto [ww, wh] : {std::pair{32, 24}, {32, 30}, {27, 20}, {6, 4}, {41, 31}}) {
        platform::Scaler s;
        s.set_plan(plan_scale(sw, sh, ww, wh, ScaleMode::sharp));
        const ScalePlan& p = s.plan();
        ASSERT_GT(p.out_w, 0);
        EXPECT_LE(std::abs(p.out_w * 3 - p.out_h * 4), 4) << ww << "x" << wh;
        const auto out = scale_all(s, src);
        for (int y = 0; y < p.out_h; ++y)
            for (int x = 0; x < p.out_w; ++x)
                for (int shift : {0, 8, 16}) {
                    const int got = (out[y * p.out_w + x] >> shift) & 0xFF;
                    const int want = int(reference_channel(src, sw, sh, p.out_w, p.out_h, x, y, shift));
                    ASSERT_NEAR(got, want, 2) << ww << "x" << wh << " at " << x << "," << y;
                }
    }
}

TEST(Scaler, VgaPictureAt1280x960KeepsColumnsEvenAndBlendsOnlyRowSeams) {
    const ScalePlan p = plan_scale(320, 200, 1280, 960, ScaleMode::sharp);
    EXPECT_EQ(p.out_w, 1280);
    EXPECT_EQ(p.out_h, 960);
    // Four times across exactly: every column a plain copy, four per source column.
    for (int x = 0; x < 1280; ++x) {
        EXPECT_EQ(p.cols[x].weight_b, 0);
        EXPECT_EQ(p.cols[x].a, x / 4);
    }
    // 4.8 times down: each source row gets four or five rows, and at most one blended row per seam.
    int blended = 0;
    for (int y = 0; y < 960; ++y) {
        const auto& t = p.rows[y];
        EXPECT_LT(t.a, 200);
        EXPECT_LT(t.b, 200);
        if (t.weight_b) {
            ++blended;
            EXPECT_EQ(t.b, t.a + 1);
        }
    }
    EXPECT_LE(blended, 199);
    for (int r = 0; r < 200; ++r) {
        const auto plain = std::count_if(p.rows.begin(), p.rows.end(),
                                         [&](const auto& t) { return t.weight_b == 0 && t.a == r; });
        EXPECT_GE(plain, 3) << "row " << r;
    }
}

TEST(Scaler, WholeMultiplesStayNearFourToThreeWithinTheWindow) {
    struct Case {
        int sw, sh, ww, wh, out_w, out_h;
    };
    for (const Case& c : {Case{320, 200, 1600, 1200, 1600, 1200}, Case{320, 200, 1280, 960, 960, 800},
                          Case{320, 200, 1920, 1080, 1280, 1000}, Case{320, 200, 640, 480, 640, 400},
                          Case{640, 400, 1280, 960, 1280, 800}}) {
        const ScalePlan p = plan_scale(c.sw, c.sh, c.ww, c.wh, ScaleMode::whole);
        EXPECT_EQ(p.out_w, c.out_w) << c.ww << "x" << c.wh;
        EXPECT_EQ(p.out_h, c.out_h) << c.ww << "x" << c.wh;
        EXPECT_EQ(p.out_x, (c.ww - p.out_w) / 2);
        EXPECT_TRUE(std::all_of(p.cols.begin(), p.cols.end(), [](const auto& t) { return t.weight_b == 0; }));
        EXPECT_TRUE(std::all_of(p.rows.begin(), p.rows.end(), [](const auto& t) { return t.weight_b == 0; }));
    }
    // A window smaller than the picture has no whole multiple: it is shown sharp instead.
    const ScalePlan small = plan_scale(640, 400, 320, 240, ScaleMode::whole);
    EXPECT_EQ(small.out_w, 320);
    EXPECT_EQ(small.out_h, 240);
    // Nothing to show into.
    EXPECT_EQ(plan_scale(320, 200, 0, 240, ScaleMode::sharp).out_w, 0);
    EXPECT_EQ(plan_scale(0, 200, 640, 480, ScaleMode::whole).out_w, 0);
}

TEST(Scaler, AChangedRowRedoesOnlyTheOutputRowsThatShowIt) {
    const int sw = 16, sh = 10;
    auto src = test_picture(sw, sh);
    platform::Scaler s;
    s.set_plan(plan_scale(sw, sh, 64, 55, ScaleMode::sharp));
    auto out = scale_all(s, src);
    const ScalePlan& p = s.plan();

    for (int x = 0; x < sw; ++x) src[6 * sw + x] = 0xFFFFFFFFu;
    int first = 0, last = 0;
    ASSERT_TRUE(s.rows_for(6, 6, first, last));
    s.scale(src.data(), 6, 6, out.data() + first * p.out_w, p.out_w);
    platform::Scaler fresh;
    fresh.set_plan(p);
    EXPECT_EQ(out, scale_all(fresh, src)) << "updating one row gives what scaling it all gives";
    for (int y = 0; y < p.out_h; ++y) {
        const bool shows_row_6 = p.rows[y].a == 6 || p.rows[y].b == 6;
        EXPECT_EQ(y >= first && y <= last, shows_row_6) << "output row " << y;
    }
    EXPECT_FALSE(s.rows_for(sh, sh + 3, first, last));
}

}  // namespace
