// `shot`: a picture of play for an app store's page or an install prompt: the game's 320 x 200 screen as the
// page shows it, 4:3 and as large as it fits, on black; centred when the shot is wider than tall, at the top
// (as the page held upright puts it) when it is taller.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/tiled_read.h"
#include "kit/tool_common.h"
#include "platform/png.h"

namespace art {

int write_shot(const std::string& in, int w, int h, const std::string& out) {
    if (w < 320 || h < 320 || w > 3840 || h > 3840) {
        std::fprintf(stderr, "zmarlo-assets: a shot is 320 to 3840 pixels each way, not %d x %d\n", w, h);
        return 2;
    }
    tiled::Rgba screen;
    try {
        screen = tiled::decode_png(tiled::read_bounded(in, 1 << 20), in, 320 * 200);
    } catch (const tiled::Refusal& r) {
        std::fprintf(stderr, "zmarlo-assets: %s\n", r.what.c_str());
        return 1;
    }
    if (screen.w != 320 || screen.h != 200) {
        std::fprintf(stderr, "zmarlo-assets: %s is not the game's 320 x 200 screen\n", in.c_str());
        return 1;
    }
    const int pw = std::min(w, h * 4 / 3), ph = pw * 3 / 4;
    const int left = (w - pw) / 2, top = w >= h ? (h - ph) / 2 : 0;
    std::vector<uint8_t> rgba(std::size_t(4) * w * h, 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const uint8_t* from = &screen.px[std::size_t(4) * ((y * 200 / ph) * 320 + x * 320 / pw)];
            uint8_t* to = &rgba[std::size_t(4) * ((top + y) * w + left + x)];
            to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 255;
        }
    if (!platform::write_png(out, w, h, rgba.data())) {
        std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace art
