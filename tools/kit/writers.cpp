// Writers of the game's file formats: words, the image layout, PCX pictures, whole files.
#include "kit/tool_common.h"

#include <cstdio>
#include <fstream>

namespace art {

void put_word(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void append_image(std::vector<uint8_t>& out, const Canvas& c) {
    put_word(out, static_cast<uint16_t>(c.w));
    put_word(out, static_cast<uint16_t>(c.h));
    out.insert(out.end(), c.px.begin(), c.px.end());
}

std::vector<uint8_t> encode_pcx(const Canvas& c, const Palette& pal6) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version: 256 colours with the palette at the end
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel
    auto word_at = [&](std::size_t at, int v) {
        out[at] = static_cast<uint8_t>(v & 0xff);
        out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
    };
    word_at(4, 0);
    word_at(6, 0);
    word_at(8, c.w - 1);
    word_at(10, c.h - 1);
    word_at(12, 72);
    word_at(14, 72);
    out[65] = 1;            // one plane
    word_at(66, c.w);       // bytes per line (even for our widths)
    word_at(68, 1);         // colour palette
    word_at(70, c.w);
    word_at(72, c.h);
    for (int y = 0; y < c.h; ++y) {
        // runs never cross a line, as readers of the format expect
        int x = 0;
        while (x < c.w) {
            const uint8_t v = c.get(x, y);
            int run = 1;
            while (x + run < c.w && run < 63 && c.get(x + run, y) == v) ++run;
            if (run > 1 || v >= 0xC0) {
                out.push_back(static_cast<uint8_t>(0xC0 | run));
                out.push_back(v);
            } else {
                out.push_back(v);
            }
            x += run;
        }
    }
    out.push_back(12);
    for (uint8_t v : pal6) out.push_back(static_cast<uint8_t>((v << 2) | (v >> 4)));
    return out;
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", path.c_str());
        return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace art
