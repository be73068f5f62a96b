// `export`: any of the game's files to PNG (pictures, banks, the level, palettes); animations and voices go
// to the intro exporters. Files are decoded with the game's own loaders wherever it has one, after a check
// of their layout, so a damaged file ends in one line on standard error, never in a crash.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/imaging.h"
#include "animation/intro.h"
#include "platform/platform.h"
#include "platform/png.h"
#include "kit/tool_common.h"
#include "vgakern/vgakern.h"

namespace art {

namespace {

namespace fs = std::filesystem;

struct Failure {
    std::string what;
};

[[noreturn]] void fail(const std::string& what) { throw Failure{what}; }

uint16_t word_at(const std::string& b, std::size_t at) {
    return static_cast<uint16_t>(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string read_file(const std::string& path) {
    std::string bytes;
    if (!platform::read_whole_file(path, bytes)) fail("cannot read " + path);
    return bytes;
}

void save_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (!platform::write_png(path, w, h, rgba.data())) fail("cannot write " + path);
}

// Indexed pixels through a 6-bit palette; `transparent` -1 for none.
std::vector<uint8_t> to_rgba(const uint8_t* px, std::size_t n, const vgakern::RGBLIST& pal, int transparent) {
    std::vector<uint8_t> rgba(n * 4);
    platform::indexed_to_rgba(px, n, reinterpret_cast<const uint8_t*>(pal.data()), rgba.data(), transparent);
    return rgba;
}

// ----- palettes -----------------------------------------------------------------------------------------
// A palette file read with the game's loader: every whole entry the file holds, up to 256.
vgakern::RGBLIST load_palette_file(const std::string& path) {
    const std::string bytes = read_file(path);
    if (bytes.size() < 3) fail(path + ": not a palette (" + std::to_string(bytes.size()) + " bytes)");
    if (bytes.size() > 768) fail(path + ": not a palette (more than 256 entries)");
    vgakern::RGBLIST colors{};
    const int16_t count = static_cast<int16_t>(bytes.size() / 3);
    if (vgakern::LOADCOLORS(path, colors, count) != 0) fail(path + ": cannot be read as a palette");
    // 6-bit values only; larger bytes are masked the way the DAC takes them
    for (auto& c : colors) {
        c.RED &= 63;
        c.GREEN &= 63;
        c.BLUE &= 63;
    }
    return colors;
}

vgakern::RGBLIST palette_for(const std::string& file, const std::string& given) {
    if (!given.empty()) return load_palette_file(given);
    const fs::path beside = fs::path(file).parent_path() / "zmarlo.pal";
    if (fs::exists(beside)) return load_palette_file(beside.string());
    std::fprintf(stderr, "zmarlo-assets: no zmarlo.pal beside %s and no --palette: using the VGA default colours\n",
                 file.c_str());
    return vgakern::VGADEF;
}

int export_pal(const std::string& file, const std::string& out) {
    const vgakern::RGBLIST colors = load_palette_file(file);
    const std::string bytes = read_file(file);
    const int count = static_cast<int>(bytes.size() / 3);
    // 16 x 16 swatches of 16 pixels; entries the file does not hold are crossed out
    const int cell = 16, w = 16 * cell, h = 16 * cell;
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4, 0);
    for (int i = 0; i < 256; ++i)
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                const std::size_t at = (std::size_t((i / 16) * cell + y) * w + (i % 16) * cell + x) * 4;
                uint8_t r = 0, g = 0, b = 0;
                if (i < count) {
                    r = platform::expand6(colors[i].RED);
                    g = platform::expand6(colors[i].GREEN);
                    b = platform::expand6(colors[i].BLUE);
                } else if (x == y || x == cell - 1 - y) {
                    r = g = b = 96;
                }
                if (x == cell - 1 || y == cell - 1) r = g = b = 24;  // grid line
                rgba[at] = r;
                rgba[at + 1] = g;
                rgba[at + 2] = b;
                rgba[at + 3] = 255;
            }
    save_png(out + ".png", w, h, rgba);
    return 0;
}

// ----- PCX ----------------------------------------------------------------------------------------------
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    vgakern::RGBLIST pal{};
};

// Pictures of the game's own shape (320 wide, at most 200 lines, 8 bits, one plane) go through the game's
// loader; other 8-bit single-plane pictures through a plain decoder of the same format.
Picture load_pcx(const std::string& file) {
    const std::string b = read_file(file);
    if (b.size() < 128 + 769) fail(file + ": not a 256-colour PCX picture (too short)");
    if (uint8_t(b[0]) != 10) fail(file + ": not a PCX picture");
    if (uint8_t(b[1]) < 5) fail(file + ": PCX version " + std::to_string(uint8_t(b[1])) + " has no 256-colour palette");
    if (uint8_t(b[2]) != 1) fail(file + ": PCX picture without run-length encoding is not supported");
    if (uint8_t(b[3]) != 8 || uint8_t(b[65]) != 1) fail(file + ": only 8-bit single-plane PCX pictures are supported");
    if (uint8_t(b[b.size() - 769]) != 12) fail(file + ": PCX picture without its 256-colour palette");
    const int xmin = word_at(b, 4), ymin = word_at(b, 6), xmax = word_at(b, 8), ymax = word_at(b, 10);
    const int line = word_at(b, 66);
    if (xmax < xmin || ymax < ymin) fail(file + ": PCX picture with a bad size");
    Picture p;
    p.w = xmax - xmin + 1;
    p.h = ymax - ymin + 1;
    if (line < p.w) fail(file + ": PCX lines shorter than the picture");
    if (std::size_t(line) * p.h > (1u << 26)) fail(file + ": PCX picture too large");
    if (p.w == 320 && line == 320 && p.h <= 200) {
        std::vector<uint8_t> page(vgakern::page_size, 0);
        uint8_t* const before = vgakern::SCN;
        vgakern::SCN = page.data();
        int16_t code = 0;
        try {
            code = imaging::LOADPCX(file);
        } catch (const platform::Halted& h) {
            code = static_cast<int16_t>(h.exit_code);
        }
        vgakern::SCN = before;
        if (code != 0) fail(file + ": the picture cannot be loaded (error " + std::to_string(code) + ")");
        p.px.assign(page.begin(), page.begin() + std::ptrdiff_t(320) * p.h);
        p.pal = imaging::RGB256;
        return p;
    }
    std::vector<uint8_t> raw;
    raw.reserve(std::size_t(line) * p.h);
    const std::size_t end = b.size() - 769;
    for (std::size_t i = 128; i < end && raw.size() < std::size_t(line) * p.h;) {
        const uint8_t v = uint8_t(b[i++]);
        if (v >= 0xC0) {
            if (i >= end) break;
            raw.insert(raw.end(), v & 0x3F, uint8_t(b[i++]));
        } else {
            raw.push_back(v);
        }
    }
    if (raw.size() < std::size_t(line) * p.h) fail(file + ": PCX picture data ends early");
    p.px.resize(std::size_t(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        std::copy_n(raw.begin() + std::ptrdiff_t(y) * line, p.w, p.px.begin() + std::ptrdiff_t(y) * p.w);
    for (int i = 0; i < 256; ++i) {
        p.pal[i].RED = uint8_t(b[end + 1 + i * 3]) >> 2;
        p.pal[i].GREEN = uint8_t(b[end + 2 + i * 3]) >> 2;
        p.pal[i].BLUE = uint8_t(b[end + 3 + i * 3]) >> 2;
    }
    return p;
}

int export_pcx(const std::string& file, const std::string& out) {
    const Picture p = load_pcx(file);
    save_png(out + ".png", p.w, p.h, to_rgba(p.px.data(), p.px.size(), p.pal, -1));
    return 0;
}

// ----- sprite banks -------------------------------------------------------------------------------------
// Walks the records first: the format has no count, and a record cut short is a damaged file.
std::size_t count_records(const std::string& file, const std::string& b) {
    std::size_t at = 0, n = 0;
    while (at < b.size()) {
        if (b.size() - at < 4) fail(file + ": damaged sprite bank (ends inside the header of image " + std::to_string(n) + ")");
        const std::size_t w = word_at(b, at), h = word_at(b, at + 2);
        if (w * h + 4 > 0xFFFF) fail(file + ": image " + std::to_string(n) + " is too large for a sprite bank");
        if (b.size() - at - 4 < w * h) fail(file + ": damaged sprite bank (image " + std::to_string(n) + " is cut short)");
        at += 4 + w * h;
        ++n;
    }
    return n;
}

// The part of an image its bytes really hold: a tile record may claim a larger width and height in its own
// header than the map's tile size gives it, and only whole rows that are there are shown.
struct Shown {
    int w = 0, h = 0;
};
Shown shown(const vgakern::IMAGE& im) {
    if (im.width() == 0 || im.height() == 0) return {};
    const std::size_t rows = std::min<std::size_t>(im.height(), im.pixel_bytes() / im.width());
    if (rows == 0) return {};
    return {im.width(), static_cast<int>(rows)};
}

// A contact sheet larger than this (in pixels) is not drawn: a bank may pair one very wide image with one
// very tall one, and the sheet's cells are the widest by the tallest.
constexpr std::size_t SHEET_LIMIT = std::size_t(1) << 22;

void sheet_and_images(const std::vector<vgakern::PIMAGE>& images, const vgakern::RGBLIST& pal, const std::string& out) {
    char name[32];
    int cellw = 1, cellh = 1;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Shown s = shown(*images[i]);
        cellw = std::max(cellw, s.w);
        cellh = std::max(cellh, s.h);
        if (s.w == 0) continue;  // an empty record has no picture
        std::snprintf(name, sizeof name, "-%03zu.png", i);
        save_png(out + name, s.w, s.h, to_rgba(images[i]->pixels(), std::size_t(s.w) * s.h, pal, 0));
    }
    // the contact sheet: 16 to a row on a dark ground, 2 pixels apart
    const int per_row = static_cast<int>(std::min<std::size_t>(16, std::max<std::size_t>(1, images.size())));
    const int rows = static_cast<int>((images.size() + per_row - 1) / per_row);
    const std::size_t gap = 2, sw = per_row * (cellw + gap) + gap, sh = std::max(1, rows) * (cellh + gap) + gap;
    if (sw * sh > SHEET_LIMIT)
        fail("the contact sheet would be " + std::to_string(sw) + " x " + std::to_string(sh) +
             " pixels (the images are " + std::to_string(cellw) + " wide and " + std::to_string(cellh) +
             " tall at most); the single images are written");
    std::vector<uint8_t> rgba(sw * sh * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 40;
        rgba[i + 1] = 42;
        rgba[i + 2] = 52;
        rgba[i + 3] = 255;
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        const vgakern::IMAGE& im = *images[i];
        const Shown s = shown(im);
        const std::size_t ox = gap + (i % per_row) * (cellw + gap), oy = gap + (i / per_row) * (cellh + gap);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                uint8_t* d = &rgba[((oy + y) * sw + ox + x) * 4];
                const uint8_t v = im.pixels()[std::size_t(y) * s.w + x];
                if (v == 0) {  // transparent: a slightly lighter ground shows the image's frame
                    d[0] = 58;
                    d[1] = 60;
                    d[2] = 72;
                    continue;
                }
                d[0] = platform::expand6(pal[v].RED);
                d[1] = platform::expand6(pal[v].GREEN);
                d[2] = platform::expand6(pal[v].BLUE);
            }
    }
    save_png(out + ".png", static_cast<int>(sw), static_cast<int>(sh), rgba);
}

int export_vsp(const std::string& file, const std::string& out, const std::string& palette) {
    const std::string b = read_file(file);
    const std::size_t n = count_records(file, b);
    std::vector<vgakern::PIMAGE> images(n);
    int16_t code = 0;
    try {
        code = vgakern::LOADVSP(file, images);
    } catch (const platform::Halted& h) {
        code = static_cast<int16_t>(h.exit_code);
    }
    if (code != 0 || vgakern::VSPCNT != n) fail(file + ": the sprite bank cannot be loaded (error " + std::to_string(code) + ")");
    if (n == 0) fail(file + ": the sprite bank holds no image");
    sheet_and_images(images, palette_for(file, palette), out);
    return 0;
}

// ----- the level ----------------------------------------------------------------------------------------
int export_gmp(const std::string& file, const std::string& out, const std::string& palette) {
    const std::string b = read_file(file);
    if (b.size() < 8) fail(file + ": damaged map (shorter than its header)");
    const std::size_t spx = word_at(b, 0), spy = word_at(b, 2);
    // the cell count is a word, as the game computes it
    const std::size_t mapsize = static_cast<uint16_t>(uint32_t(word_at(b, 4)) * word_at(b, 6));
    if (mapsize > 5000) fail(file + ": the map has more than 5000 cells");
    if (b.size() < 8 + mapsize) fail(file + ": damaged map (the cells are cut short)");
    const std::size_t record = spx * spy + 4;
    if (spx == 0 || spy == 0) fail(file + ": the map names tiles of no size");
    const std::size_t tiles_bytes = b.size() - 8 - mapsize;
    if (tiles_bytes % record != 0) fail(file + ": damaged map (the last tile is cut short)");
    const std::size_t count = tiles_bytes / record;
    if (count > 31) fail(file + ": the map has more than 31 tiles");
    std::vector<uint8_t> cells(5000, 0);
    std::copy_n(b.begin() + 8, mapsize, cells.begin());
    std::vector<vgakern::IMAGE> tiles;
    for (std::size_t i = 0; i < count; ++i) {
        const auto from = b.begin() + std::ptrdiff_t(8 + mapsize + i * record);
        tiles.emplace_back(std::vector<uint8_t>(from, from + std::ptrdiff_t(record)));
    }
    const vgakern::RGBLIST pal = palette_for(file, palette);
    // the whole level, 1600 x 800: each tile drawn at its cell as the renderer does (colour 0 shows black)
    const int W = 1600, H = 800;
    std::vector<uint8_t> px(std::size_t(W) * H, 0);
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 100; ++c) {
            const int v = cells[std::size_t(r) * 100 + c];
            if (v == 0 || std::size_t(v) > tiles.size()) continue;
            const vgakern::IMAGE& t = tiles[std::size_t(v) - 1];
            for (int y = 0; y < t.height() && y < 16; ++y)
                for (int x = 0; x < t.width() && x < 16; ++x) {
                    const std::size_t at = std::size_t(y) * t.width() + x;
                    if (at < t.pixel_bytes() && t.pixels()[at]) px[std::size_t(r * 16 + y) * W + c * 16 + x] = t.pixels()[at];
                }
        }
    save_png(out + "-map.png", W, H, to_rgba(px.data(), px.size(), pal, -1));
    std::vector<vgakern::PIMAGE> owned;
    for (auto& t : tiles) owned.push_back(std::make_unique<vgakern::IMAGE>(t.bytes));
    if (!owned.empty()) {
        sheet_and_images(owned, pal, out + "-tiles");
        // the single tiles are in the sheet; keep the folder tidy
        char name[48];
        for (std::size_t i = 0; i < owned.size(); ++i) {
            std::snprintf(name, sizeof name, "-tiles-%03zu.png", i);
            std::error_code ec;
            fs::remove(out + name, ec);
        }
    }
    return 0;
}

}  // namespace

int export_file(const std::string& file, const std::string& dir, const std::string& palette) {
    platform::set_halt_throws(true);
    try {
        if (!fs::is_regular_file(file)) fail("cannot read " + file);
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir)) fail("cannot make the folder " + dir);
        const std::string ext = lower(fs::path(file).extension().string());
        const std::string out = (fs::path(dir) / fs::path(file).stem()).string();
        if (ext == ".pcx") return export_pcx(file, out);
        if (ext == ".vsp") return export_vsp(file, out, palette);
        if (ext == ".gmp") return export_gmp(file, out, palette);
        if (ext == ".pal") return export_pal(file, out);
        if (ext == ".fls" || ext == ".fli") return export_fli(file, dir);
        if (ext == ".voc") return export_voc(file, dir);
        fail(file + ": unknown kind of file (pcx, vsp, gmp, pal, fls, fli, voc)");
    } catch (const Failure& f) {
        std::fprintf(stderr, "zmarlo-assets: %s\n", f.what.c_str());
        return 1;
    } catch (const platform::Halted& h) {
        std::fprintf(stderr, "zmarlo-assets: %s: cannot be read (error %d)\n", file.c_str(), h.exit_code);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zmarlo-assets: %s: %s\n", file.c_str(), e.what());
        return 1;
    }
}

}  // namespace art
