// `level export`: the level's map file as a Tiled map: level.tmx, the tiles cut into tiles.png (indexed, in
// the game's palette, colour 0 the transparent colour), the wavering background beside it as a locked
// image layer, and Dude's start as a point for the author's orientation. `level import` reads it back.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/tiled_read.h"
#include "platform/png.h"
#include "kit/tool_common.h"
#include "level/tiled.h"

namespace art {

namespace {

namespace fs = std::filesystem;

// Where the game puts Dude when play starts (its set-up): he drops onto the ledge below.
constexpr int start_x = 44, start_y = 55;
// The rows of the fire picture the game waves behind the view.
constexpr int wave_from = 20, wave_rows = 128;

// A tile record in the map file: two little-endian words for its width and height, both required
// to be 16, then 256 palette indices row by row, 260 bytes a tile.
constexpr std::size_t record = 4 + 16 * 16;

// High byte first, as PNG writes every length, size and CRC.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts only the data; the CRC starts at `from`, the first byte of the type, so it
// covers type and data but not the length.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    const std::size_t from = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, static_cast<uint32_t>(crc32(0, png.data() + from, static_cast<uInt>(png.size() - from))));
}

// An 8-bit indexed PNG with the whole palette: editors keep the indices, so the tiles come back exactly.
std::vector<uint8_t> indexed_png(const Canvas& c, const Palette& pal6) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(c.w));
    put32(ihdr, static_cast<uint32_t>(c.h));
    // Bit depth 8 and colour type 3 (palette), then compression, filter and interlace methods 0:
    // one index byte a pixel, no interlacing.
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    std::vector<uint8_t> plte(768);
    // Each 6-bit channel becomes 8 bits: shifted up two with its top two bits repeated below, so
    // 63 gives 255, 32 gives 130 and 0 stays 0; hex6 and the import widen the same way, so colours
    // match both ways.
    for (std::size_t i = 0; i < 768; ++i) plte[i] = static_cast<uint8_t>(((pal6[i] & 63) << 2) | ((pal6[i] & 63) >> 4));
    chunk(png, "PLTE", plte);
    std::vector<uint8_t> raw;
    for (int y = 0; y < c.h; ++y) {
        // Each scanline starts with filter type 0 (none), then the row's indices as they are.
        raw.push_back(0);
        raw.insert(raw.end(), c.px.begin() + std::ptrdiff_t(y) * c.w, c.px.begin() + std::ptrdiff_t(y + 1) * c.w);
    }
    // compressBound gives room for the worst case; compress2 overwrites size with the real length
    // at level 9, and z is cut to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) throw tiled::Refusal{"cannot pack the tileset picture"};
    z.resize(size);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

// In CSV every value but the very last of the layer is followed by a comma, and each row of 100
// ends a line; cell bytes are written as gids as they stand, which fits firstgid 1: 0 empty, 1 the
// first tile.
std::string layer_data(const std::vector<uint8_t>& cells, LayerEncoding enc) {
    if (enc == LayerEncoding::csv) {
        std::string s = "  <data encoding=\"csv\">\n";
        for (int r = 0; r < tiled::map_h; ++r) {
            for (int c = 0; c < tiled::map_w; ++c) {
                s += std::to_string(cells[std::size_t(r) * tiled::map_w + c]);
                if (r + 1 < tiled::map_h || c + 1 < tiled::map_w) s += ',';
            }
            s += '\n';
        }
        return s + "</data>\n";
    }
    std::vector<uint8_t> raw;
    // The binary forms hold each cell as a 4-byte little-endian gid whose three high bytes are 0,
    // so no flip bits are ever set.
    for (const uint8_t v : cells) raw.insert(raw.end(), {v, 0, 0, 0});
    std::string attrs = "encoding=\"base64\"";
    // zlib and gzip pack those same bytes before base64; plain base64 writes them as they are.
    if (enc == LayerEncoding::zlib) attrs += " compression=\"zlib\"", raw = tiled::pack(raw, false);
    if (enc == LayerEncoding::gzip) attrs += " compression=\"gzip\"", raw = tiled::pack(raw, true);
    return "  <data " + attrs + ">\n   " + tiled::base64_encode(raw) + "\n  </data>\n";
}

Palette palette_file(const std::string& path) {
    // At most 768 bytes are read; an empty file or one not of whole triples is refused, a shorter
    // one leaves the remaining entries 0, and each byte keeps only its low six bits.
    const std::string b = tiled::read_bounded(path, 768);
    if (b.size() < 3 || b.size() % 3 != 0) throw tiled::Refusal{path + ": not a palette"};
    Palette p{};
    for (std::size_t i = 0; i < b.size(); ++i) p[i] = static_cast<uint8_t>(b[i]) & 63;
    return p;
}

Palette palette_beside(const std::string& file, const std::string& given) {
    // The palette comes from the path given, else zmarlo.pal in the folder of `file`, else
    // game_palette().
    if (!given.empty()) return palette_file(given);
    const fs::path beside = fs::path(file).parent_path() / "zmarlo.pal";
    if (fs::exists(beside)) return palette_file(beside.string());
    return game_palette();
}

std::string hex6(const Palette& p, int i) {
    // Colour i as rrggbb without a '#', widened as in the PLTE, so Tiled's trans matches the
    // picture's colour 0 exactly.
    char s[8];
    std::snprintf(s, sizeof s, "%02x%02x%02x", ((p[i * 3] & 63) << 2) | ((p[i * 3] & 63) >> 4),
                  ((p[i * 3 + 1] & 63) << 2) | ((p[i * 3 + 1] & 63) >> 4), ((p[i * 3 + 2] & 63) << 2) | ((p[i * 3 + 2] & 63) >> 4));
    return s;
}

void write_text(const std::string& path, const std::string& text) {
    if (!write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()))) throw tiled::Refusal{"cannot write " + path};
}

// The background: the band of fire.pcx beside the map that the game waves behind the view, as
// background.png (the image layer repeats it, as the wave does).
bool background(const std::string& gmp, const std::string& dir) {
    // Only fire.pcx in the map's own folder is used; when it is missing or cannot be converted,
    // the export goes on without a background.
    const fs::path pcx = fs::path(gmp).parent_path() / "fire.pcx";
    if (!fs::exists(pcx)) return false;
    if (export_file(pcx.string(), dir, "") != 0) return false;
    // export_file leaves fire.png in dir; it is read back (at most 4 MiB and 320 x 200 pixels) and
    // removed, so only the band stays.
    const std::string whole = (fs::path(dir) / "fire.png").string();
    const tiled::Rgba fire = tiled::decode_png(tiled::read_bounded(whole, std::size_t(4) << 20), whole, 320 * 200);
    std::error_code ec;
    fs::remove(whole, ec);
    // The band is rows 20 to 147, so at least 148 rows are needed; the pointer skips 20 rows of
    // RGBA at 4 bytes a pixel.
    if (fire.h < wave_from + wave_rows) return false;
    return platform::write_png((fs::path(dir) / "background.png").string(), fire.w, wave_rows,
                               fire.px.data() + std::size_t(wave_from) * fire.w * 4);
}

}  // namespace

int level_export(const std::string& gmp, const std::string& dir, const std::string& palette, LayerEncoding encoding) {
    try {
        // The file: four little-endian words (cell width, cell height, map width, map height),
        // 5000 cell bytes for 100 x 50, then the tile records; the read is bounded by the largest
        // such file.
        const std::string b = tiled::read_bounded(gmp, 8 + 5000 + tiled::max_tiles * record);
        auto word = [&](std::size_t at) { return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8; };
        if (b.size() < 8 + 5000) throw tiled::Refusal{gmp + ": not a level (shorter than 100 x 50 cells)"};
        if (word(0) != 16 || word(2) != 16 || word(4) != 100 || word(6) != 50)
            throw tiled::Refusal{gmp + ": a map of " + std::to_string(word(4)) + " x " + std::to_string(word(6)) + " cells of " +
                                 std::to_string(word(0)) + " x " + std::to_string(word(2)) + ": the level is 100 x 50 of 16 x 16"};
        // What follows the 5008 header and cell bytes must be whole records: 5008 + 3 x 260 = 5788
        // bytes gives 3 tiles, while 5789 is refused.
        if ((b.size() - 5008) % record != 0) throw tiled::Refusal{gmp + ": damaged map (the last tile is cut short)"};
        const int count = static_cast<int>((b.size() - 5008) / record);
        if (count == 0) throw tiled::Refusal{gmp + ": the map has no tiles"};
        // The tiles side by side in one row count x 16 wide: byte i of tile t lands at x = t x 16
        // + i % 16, y = i / 16.
        Canvas sheet(count * 16, 16);
        for (int t = 0; t < count; ++t) {
            const std::size_t at = 5008 + std::size_t(t) * record;
            if (word(at) != 16 || word(at + 2) != 16)
                throw tiled::Refusal{gmp + ": tile " + std::to_string(t) + " is not 16 x 16"};
            for (int i = 0; i < 256; ++i) sheet.set(t * 16 + i % 16, i / 16, uint8_t(b[at + 4 + std::size_t(i)]));
        }
        const std::vector<uint8_t> cells(b.begin() + 8, b.begin() + 5008);
        // A cell holds 0 for empty or 1 to count for tile value - 1, so only values above count
        // are refused; these values serve unchanged as Tiled gids with firstgid 1.
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i] > count)
                throw tiled::Refusal{gmp + ": cell (" + std::to_string(i % 100) + ", " + std::to_string(i / 100) + ") holds tile " +
                                     std::to_string(cells[i]) + " of " + std::to_string(count)};
        const Palette pal = palette_beside(gmp, palette);

        std::error_code ec;
        // Errors from creating are ignored: whether dir is a directory afterwards decides.
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir)) throw tiled::Refusal{"cannot make the folder " + dir};
        // An empty last part gives d a trailing separator, so file names can be appended.
        const std::string d = (fs::path(dir) / "").string();
        if (!write_bytes(d + "tiles.png", indexed_png(sheet, pal))) return 1;
        const bool has_background = background(gmp, dir);
        // A missing background only warns: the map is written without its image layer.
        if (!has_background) std::fprintf(stderr, "zmarlo-assets: no fire.pcx beside %s: the map has no background\n", gmp.c_str());

        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        // nextlayerid and nextobjectid follow the ids used below (layers 1 to 3, object 1), so ids
        // Tiled hands out later do not clash.
        x += "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"100\" height=\"50\" "
             "tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"4\" nextobjectid=\"2\">\n";
        x += " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"" + std::to_string(count) +
             "\" columns=\"" + std::to_string(count) + "\">\n";
        x += "  <image source=\"tiles.png\" trans=\"" + hex6(pal, 0) + "\" width=\"" + std::to_string(count * 16) + "\" height=\"16\"/>\n";
        x += " </tileset>\n";
        if (has_background) {
            x += " <imagelayer id=\"1\" name=\"background\" locked=\"1\" repeatx=\"1\" repeaty=\"1\">\n  <image source=\"background.png\" width=\"320\" height=\"" + std::to_string(wave_rows) + "\"/>\n </imagelayer>\n";
        }
        x += " <layer id=\"2\" name=\"level\" width=\"100\" height=\"50\">\n" + layer_data(cells, encoding) + " </layer>\n";
        // The start is a point in pixels; the import passes object groups over.
        x += " <objectgroup id=\"3\" name=\"start\" locked=\"1\">\n  <object id=\"1\" name=\"start\" x=\"" + std::to_string(start_x) +
             "\" y=\"" + std::to_string(start_y) + "\">\n   <point/>\n  </object>\n </objectgroup>\n";
        x += "</map>\n";
        write_text(d + "level.tmx", x);
        return 0;
    } catch (const tiled::Refusal& r) {
        std::fprintf(stderr, "zmarlo-assets: %s\n", r.what.c_str());
        return 2;
    }
}

int level_import(const std::string& map, const std::string& out, const std::string& palette) {
    try {
        // The palette is looked for beside the output map file, not beside the Tiled map.
        const Palette pal = palette_beside(out, palette);
        const std::vector<uint8_t> bytes = tiled::import_level(map, pal);
        return write_bytes(out, bytes) ? 0 : 1;
    } catch (const tiled::Refusal& r) {
        std::fprintf(stderr, "zmarlo-assets: %s\n", r.what.c_str());
        return 2;
    }
}

}  // namespace art
