// Blowing the 320 x 200 picture (or the 640 x 400 text screen) up to its place in the window, on the CPU, so
// the renderer only has to copy one picture of the window's size.
//
// Sharp: as a VGA monitor shows it, stretched to 4:3. Each pixel is repeated a whole number of times (the
// smallest multiple that fills its place), and that is smoothed down to the place: only the output pixels
// that straddle two source pixels are blended, so edges stay sharp and no column is wider than another.
// Whole: whole multiples only, no smoothing at all; the picture is kept as near 4:3 as whole multiples allow.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Where one output column (or row) takes its colour from: source pixel a, blended with pixel b by
// weight_b / 256. weight_b 0 is a plain copy of a.
struct ScaleTap {
    uint16_t a = 0, b = 0;
    uint16_t weight_b = 0;
};

struct ScalePlan {
    int src_w = 0, src_h = 0;
    int out_w = 0, out_h = 0;    // the picture's size in the window
    int out_x = 0, out_y = 0;    // its top-left corner in the window (black around it)
    std::vector<ScaleTap> cols;  // out_w taps into a source row
    std::vector<ScaleTap> rows;  // out_h taps into the source rows
};

// The plan for a source picture in a window of window_w x window_h pixels; empty (out_w 0) when the window
// or the source has no size.
ScalePlan plan_scale(int src_w, int src_h, int window_w, int window_h, ScaleMode mode);

// Scales ARGB pictures by a plan, redoing only what a change touches. Keeps one horizontally scaled copy of
// every source row.
class Scaler {
public:
    void set_plan(ScalePlan plan);
    const ScalePlan& plan() const { return plan_; }
    // The output rows that depend on source rows first..last (inclusive); false when none do.
    bool rows_for(int first, int last, int& out_first, int& out_last) const;
    // Rescales source rows first..last of src (src_w x src_h) and writes the output rows that depend on
    // them. out points at output row out_first (from rows_for), rows out_pitch pixels apart.
    void scale(const uint32_t* src, int first, int last, uint32_t* out, int out_pitch);

private:
    ScalePlan plan_;
    std::vector<uint32_t> wide_;  // src_h rows of out_w pixels
};

}  // namespace platform
