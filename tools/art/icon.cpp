// `icon` and `ico`: the game's icon, the player facing the viewer, drawn from the game's own sprite at any size;
// as a PNG, as the Windows icon file with the sizes Windows asks for, or as the bytes the window shows.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png.h"
#include "kit/tool_common.h"

namespace art {

namespace {

// The setup program's mark, over the player's legs in the lower right corner: a panel with two sliders.
void draw_setup_mark(Canvas& icon) {
    const int size = icon.w, side = std::max(8, size / 2), unit = side / 8;
    const int x1 = size - side, y1 = size - side, x2 = size - 1, y2 = size - 1;
    icon.fill_rect(x1, y1, x2, y2, pal::INK);
    icon.fill_rect(x1 + unit, y1 + unit, x2 - unit, y2 - unit, pal::STEEL.at(pal::STEEL.count - 2));
    for (int row = 0; row < 2; ++row) {
        const int y = y1 + unit * (2 + 3 * row);
        icon.fill_rect(x1 + unit, y, x2 - unit, y + unit - 1, pal::INK);
        // One knob left of the middle, the other right of it.
        const int knob = x1 + unit * (row == 0 ? 2 : 5);
        icon.fill_rect(knob, y - unit, knob + 2 * unit - 1, y + 2 * unit - 1, pal::GOLD.at(pal::GOLD.count - 1));
    }
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// An icon entry as Windows draws the small sizes: a bottom-up 32-bit picture with its alpha, and the 1-bit
// mask older parts of Windows look at.
std::vector<uint8_t> ico_bitmap(int size, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    const int mask_row = (size + 31) / 32 * 4;
    put32(out, 40);
    put32(out, uint32_t(size));
    put32(out, uint32_t(size * 2));  // the picture and its mask, one above the other
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, uint32_t(size * size * 4 + mask_row * size));
    for (int i = 0; i < 4; ++i) put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = &rgba[(std::size_t(y) * size + x) * 4];
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(std::size_t(mask_row), 0);
        for (int x = 0; x < size; ++x)
            if (rgba[(std::size_t(y) * size + x) * 4 + 3] == 0) row[std::size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> icon_rgba(int size, bool setup, bool maskable) {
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
    if (x2 < 0) return {};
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
    if (setup) draw_setup_mark(icon);
    std::vector<uint8_t> rgba(std::size_t(4) * size * size);
    platform::indexed_to_rgba(icon.px.data(), icon.px.size(), game_palette().data(), rgba.data(), maskable ? -1 : 0);
    return rgba;
}

int write_icon(int size, const std::string& path, bool maskable) {
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "zmarlo-assets: an icon is 8 to 1024 pixels, not %d\n", size);
        return 2;
    }
    const std::vector<uint8_t> rgba = icon_rgba(size, false, maskable);
    if (rgba.empty()) return 1;
    const bool bytes = path.size() > 4 && path.compare(path.size() - 4, 4, ".inc") == 0;
    if (bytes) {
        // The window's icon, compiled into the game: its R, G, B, A bytes, row by row.
        std::string text;
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            text += std::to_string(rgba[i]);
            text += (i + 1 == rgba.size()) ? "\n" : (i % 32 == 31) ? ",\n" : ",";
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f && std::fclose(f) != 0) return 1;
        if (ok) return 0;
    } else if (platform::write_png(path, size, size, rgba.data())) {
        return 0;
    }
    std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", path.c_str());
    return 1;
}

int write_ico(const std::string& path, bool setup) {
    // The sizes Windows shows: lists and the title bar, the task bar, the desktop, Explorer's large views.
    static constexpr int sizes[] = {16, 24, 32, 48, 64, 256};
    std::vector<std::vector<uint8_t>> images;
    for (const int size : sizes) {
        const std::vector<uint8_t> rgba = icon_rgba(size, setup, false);
        if (rgba.empty()) return 1;
        if (size < 256) {
            images.push_back(ico_bitmap(size, rgba));
            continue;
        }
        // The largest as PNG, as Windows keeps it.
        const std::string png = path + ".256.png";
        if (!platform::write_png(png, size, size, rgba.data())) {
            std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", png.c_str());
            return 1;
        }
        images.push_back(read_file(png));
        std::error_code ec;
        std::filesystem::remove(png, ec);
        if (images.back().empty()) return 1;
    }
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // an icon, not a cursor
    put16(out, unsigned(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(uint8_t(sizes[i] & 0xff));  // 256 is written as 0
        out.push_back(uint8_t(sizes[i] & 0xff));
        out.push_back(0);
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, uint32_t(images[i].size()));
        put32(out, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if ((f && std::fclose(f) != 0) || !ok) {
        std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace art
