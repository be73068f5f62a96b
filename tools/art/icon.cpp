// `icon`: the desktop icon, the player facing the viewer, drawn from the game's own sprite at any size.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/png.h"
#include "kit/tool_common.h"

namespace art {

int write_icon(int size, const std::string& path, bool maskable) {
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "zmarlo-assets: an icon is 8 to 1024 pixels, not %d\n", size);
        return 2;
    }
    // Frame 7 of the turn faces the viewer; cut it to what is drawn.
    const Canvas frame = draw_player().at(7);
    int x1 = frame.w, y1 = frame.h, x2 = -1, y2 = -1;
    for (int y = 0; y < frame.h; ++y)
        for (int x = 0; x < frame.w; ++x)
            if (frame.get(x, y)) {
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    if (x2 < 0) return 1;
    const Canvas body = frame.crop(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    // Pixels stay square and sharp: whole multiples from twice the size up, nearest neighbour below.
    // A maskable icon's figure keeps its corners inside the safe circle: its box at most 0.56 of the side.
    const int room = maskable ? size * 56 / 100 : size;
    const int side = std::max(body.w, body.h);
    const double scale = room >= 2 * side ? double(room / side) : double(room) / side;
    const int w = std::max(1, int(body.w * scale)), h = std::max(1, int(body.h * scale));
    Canvas icon(size, size, 0);
    const int ox = (size - w) / 2, oy = (size - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) icon.set(ox + x, oy + y, body.get(int(x / scale), int(y / scale)));
    std::vector<uint8_t> rgba(std::size_t(4) * size * size);
    platform::indexed_to_rgba(icon.px.data(), icon.px.size(), game_palette().data(), rgba.data(), maskable ? -1 : 0);
    if (!platform::write_png(path, size, size, rgba.data())) {
        std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace art
