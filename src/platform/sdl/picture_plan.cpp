/*
 * Keeps a Scaler's plan in step with the sizes of the source and the output. fit replans only when
 * either size changes. When a cap is given, the picture is scaled into the capped area, and place_
 * records where that picture goes in the full output.
 */
#include "platform/sdl/picture_plan.h"

#include <algorithm>
#include <utility>

namespace platform {

PicturePlan::Fit PicturePlan::fit(int src_w, int src_h, int out_w, int out_h, ScaleMode mode, int cap_w, int cap_h) {
    if (out_w <= 0 || out_h <= 0) return Fit::none;
    const ScalePlan& now = scaler_.plan();
    // Only the four sizes are compared, so a call that differs only in mode or cap returns kept
    // without replanning.
    if (out_w == out_w_ && out_h == out_h_ && now.src_w == src_w && now.src_h == src_h) return Fit::kept;
    const int fit_w = cap_w > 0 ? std::min(out_w, cap_w) : out_w;
    const int fit_h = cap_h > 0 ? std::min(out_h, cap_h) : out_h;
    ScalePlan fresh = plan_scale(src_w, src_h, fit_w, fit_h, mode);
    if (fresh.out_w <= 0) return Fit::none;
    // When capped, the scaler draws at the capped size, and place_ becomes the sharp 4:3 rectangle
    // for the full output, so the smaller picture is stretched into it.
    stretched_ = fit_w != out_w || fit_h != out_h;
    if (!stretched_) {
        place_ = {fresh.out_x, fresh.out_y, fresh.out_w, fresh.out_h};
    } else {
        const ScalePlan place = plan_scale(src_w, src_h, out_w, out_h, ScaleMode::sharp);
        place_ = {place.out_x, place.out_y, place.out_w, place.out_h};
    }
    scaler_.set_plan(std::move(fresh));
    out_w_ = out_w;
    out_h_ = out_h;
    return Fit::fresh;
}

}  // namespace platform
