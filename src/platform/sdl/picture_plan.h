// Where the picture goes in an output of a given size, and the scaler's plan for it. One place makes the plan
// for every way of showing the picture (the renderer's scaling, the CPU's, the page's canvas), and makes it
// again only when the source's or the output's size changes.
#pragma once

#include <SDL.h>

#include "platform/scaler.h"

namespace platform {

class PicturePlan {
public:
    enum class Fit {
        kept,   // the plan made before still holds
        fresh,  // a new plan: all of the picture goes out again
        none,   // the output or the source has no size: nothing to show
    };
    // The plan for a source of src_w x src_h in an output of out_w x out_h. The scaled picture is at most
    // cap_w x cap_h (0: no limit; a renderer's largest texture), stretched to its place when capped.
    Fit fit(int src_w, int src_h, int out_w, int out_h, ScaleMode mode, int cap_w = 0, int cap_h = 0);
    void forget() { out_w_ = out_h_ = 0; }  // the next fit makes a new plan
    const SDL_Rect& place() const { return place_; }
    bool stretched() const { return stretched_; }  // capped: the scaled picture is smaller than its place
    Scaler& scaler() { return scaler_; }
    const ScalePlan& scale() const { return scaler_.plan(); }

private:
    Scaler scaler_;
    SDL_Rect place_{};
    int out_w_ = 0, out_h_ = 0;  // what the plan was made for
    bool stretched_ = false;
};

}  // namespace platform
