// The one scale plan every way of showing the picture shares: made again only when a size changes, and a
// picture capped by the renderer's largest texture placed where the uncapped one would be.
#include <gtest/gtest.h>

#include "platform/sdl/picture_plan.h"

namespace {

using platform::PicturePlan;
using platform::ScaleMode;
using Fit = PicturePlan::Fit;

TEST(PicturePlan, MadeAgainOnlyWhenTheSourceOrTheOutputChangesSizeOrItIsForgotten) {
    PicturePlan plan;
    struct Step {
        int src_w, src_h, out_w, out_h;
        Fit want;
    };
    const Step steps[] = {
        {320, 200, 1280, 960, Fit::fresh},  // the first picture
        {320, 200, 1280, 960, Fit::kept},
        {640, 400, 1280, 960, Fit::fresh},  // a text screen
        {640, 400, 1280, 960, Fit::kept},
        {640, 400, 1000, 700, Fit::fresh},  // the window resized
        {640, 400, 0, 700, Fit::none},      // minimised: nothing to show
        {640, 400, 1000, 700, Fit::kept},   // the plan of before still holds
    };
    for (const Step& s : steps) {
        EXPECT_EQ(plan.fit(s.src_w, s.src_h, s.out_w, s.out_h, ScaleMode::sharp), s.want)
            << s.src_w << "x" << s.src_h << " in " << s.out_w << "x" << s.out_h;
        if (s.want != Fit::none) {
            EXPECT_EQ(plan.scale().src_w, s.src_w);
        }
    }
    plan.forget();  // textures lost: the next picture plans anew
    EXPECT_EQ(plan.fit(640, 400, 1000, 700, ScaleMode::sharp), Fit::fresh);
}

TEST(PicturePlan, ACappedPictureIsStretchedToThePlaceOfTheUncappedOne) {
    PicturePlan whole, capped;
    ASSERT_EQ(whole.fit(320, 200, 1920, 1080, ScaleMode::sharp), Fit::fresh);
    ASSERT_EQ(capped.fit(320, 200, 1920, 1080, ScaleMode::sharp, 1024, 1024), Fit::fresh);
    EXPECT_FALSE(whole.stretched());
    EXPECT_TRUE(capped.stretched());
    EXPECT_LE(capped.scale().out_w, 1024);
    EXPECT_LE(capped.scale().out_h, 1024);
    const SDL_Rect a = whole.place(), b = capped.place();
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.h, b.h);
    // Uncapped, the place is the scaled picture's own.
    EXPECT_EQ(a.w, whole.scale().out_w);
    EXPECT_EQ(a.x, whole.scale().out_x);
    // A cap larger than the output changes nothing.
    PicturePlan roomy;
    roomy.fit(320, 200, 1920, 1080, ScaleMode::sharp, 4096, 4096);
    EXPECT_FALSE(roomy.stretched());
}

}  // namespace
