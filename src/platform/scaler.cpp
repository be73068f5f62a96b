#include "platform/scaler.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// Sharp taps along one axis: the source repeated n times (the smallest whole multiple at least as long as
// the output), then scaled to the output with linear filtering, sampled at pixel centres.
std::vector<ScaleTap> sharp_taps(int src, int out) {
    std::vector<ScaleTap> taps(static_cast<std::size_t>(out));
    const int64_t n = std::max<int64_t>(1, (out + src - 1) / src);
    const int64_t wide = n * src;
    for (int64_t j = 0; j < out; ++j) {
        // Centre of output pixel j in the whole-multiple picture, in 1/256 of its pixels.
        const int64_t c = std::max<int64_t>(0, (2 * j + 1) * wide * 256 / (2 * out) - 128);
        const int64_t i0 = std::min(c >> 8, wide - 1);
        const int64_t i1 = std::min(i0 + 1, wide - 1);
        ScaleTap& t = taps[static_cast<std::size_t>(j)];
        t.a = static_cast<uint16_t>(i0 / n);
        t.b = static_cast<uint16_t>(i1 / n);
        t.weight_b = t.a == t.b ? 0 : static_cast<uint16_t>(c & 255);
    }
    return taps;
}

std::vector<ScaleTap> whole_taps(int src, int factor) {
    std::vector<ScaleTap> taps(static_cast<std::size_t>(src) * factor);
    for (std::size_t j = 0; j < taps.size(); ++j) taps[j].a = taps[j].b = static_cast<uint16_t>(j / factor);
    return taps;
}

// x and y mixed by w / 256, channel by channel (two at a time).
inline uint32_t mix(uint32_t x, uint32_t y, uint32_t w) {
    if (w == 0) return x;
    const uint32_t v = 256 - w;
    const uint32_t rb = (((x & 0xFF00FFu) * v + (y & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t g = (((x & 0x00FF00u) * v + (y & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return 0xFF000000u | rb | g;
}

}  // namespace

ScalePlan plan_scale(int src_w, int src_h, int window_w, int window_h, ScaleMode mode) {
    ScalePlan p;
    if (src_w <= 0 || src_h <= 0 || window_w <= 0 || window_h <= 0 || src_w > 65535 || src_h > 65535) return p;
    p.src_w = src_w;
    p.src_h = src_h;
    // A whole-multiple picture keeps the monitor's 4:3 as near as it can: the height's factor is
    // 3 src_w / (4 src_h) times the width's (six fifths for 320 x 200).
    const int fit_x = window_w / src_w, fit_y = window_h / src_h;
    if (mode == ScaleMode::whole && fit_x >= 1 && fit_y >= 1) {
        const auto ratio_y = [&](int64_t nx) { return (nx * 3 * src_w * 2 + 4 * src_h) / (4 * src_h * 2); };
        const auto ratio_x = [&](int64_t ny) { return (ny * 4 * src_h * 2 + 3 * src_w) / (3 * src_w * 2); };
        const int nx = static_cast<int>(std::clamp<int64_t>(ratio_x(fit_y), 1, fit_x));
        const int ny = static_cast<int>(std::clamp<int64_t>(ratio_y(nx), 1, fit_y));
        p.out_w = src_w * nx;
        p.out_h = src_h * ny;
        p.cols = whole_taps(src_w, nx);
        p.rows = whole_taps(src_h, ny);
    } else {
        // 4:3, as large as the window allows.
        if (int64_t(window_w) * 3 > int64_t(window_h) * 4) {
            p.out_h = window_h;
            p.out_w = std::max(1, static_cast<int>(int64_t(window_h) * 4 / 3));
        } else {
            p.out_w = window_w;
            p.out_h = std::max(1, static_cast<int>(int64_t(window_w) * 3 / 4));
        }
        p.cols = sharp_taps(src_w, p.out_w);
        p.rows = sharp_taps(src_h, p.out_h);
    }
    p.out_x = (window_w - p.out_w) / 2;
    p.out_y = (window_h - p.out_h) / 2;
    return p;
}

void Scaler::set_plan(ScalePlan plan) {
    plan_ = std::move(plan);
    wide_.assign(static_cast<std::size_t>(plan_.out_w) * plan_.src_h, 0xFF000000u);
}

bool Scaler::rows_for(int first, int last, int& out_first, int& out_last) const {
    out_first = -1;
    for (int i = 0; i < plan_.out_h; ++i) {
        const ScaleTap& t = plan_.rows[static_cast<std::size_t>(i)];
        const int lo = std::min(t.a, t.b), hi = std::max(t.a, t.b);
        if (hi < first || lo > last) continue;
        if (out_first < 0) out_first = i;
        out_last = i;
    }
    return out_first >= 0;
}

void Scaler::scale(const uint32_t* src, int first, int last, uint32_t* out, int out_pitch) {
    const int w = plan_.out_w;
    if (w <= 0) return;
    first = std::max(first, 0);
    last = std::min(last, plan_.src_h - 1);
    for (int r = first; r <= last; ++r) {
        const uint32_t* in = src + static_cast<std::size_t>(r) * plan_.src_w;
        uint32_t* row = wide_.data() + static_cast<std::size_t>(r) * w;
        for (int j = 0; j < w; ++j) {
            const ScaleTap& t = plan_.cols[static_cast<std::size_t>(j)];
            row[j] = mix(in[t.a], in[t.b], t.weight_b);
        }
    }
    int out_first = 0, out_last = 0;
    if (!rows_for(first, last, out_first, out_last)) return;
    for (int i = out_first; i <= out_last; ++i, out += out_pitch) {
        const ScaleTap& t = plan_.rows[static_cast<std::size_t>(i)];
        const uint32_t* a = wide_.data() + static_cast<std::size_t>(t.a) * w;
        if (t.weight_b == 0) {
            std::copy(a, a + w, out);
            continue;
        }
        const uint32_t* b = wide_.data() + static_cast<std::size_t>(t.b) * w;
        for (int j = 0; j < w; ++j) out[j] = mix(a[j], b[j], t.weight_b);
    }
}

}  // namespace platform
