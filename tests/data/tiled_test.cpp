// The readers behind `level import`: what Tiled saves is read exactly, and every map the game's level
// cannot be is refused with the file and the place named. Damaged input ends in a refusal, never a crash.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/png.h"

// The readers are the asset tool's; they need only the standard library and zlib.
#include "../../tools/kit/tiled_read.cpp"
#include "../../tools/level/tiled_import.cpp"

namespace {

namespace fs = std::filesystem;

// Runs f and returns the refusal's message, or "(accepted)" if f returns normally. Any other
// exception escapes refusal_of and fails the test, so no other error passes as a refusal.
std::string refusal_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const tiled::Refusal& r) {
        return r.what;
    }
    return "(accepted)";
}

// Opens in binary and truncates, so one name can be rewritten between cases.
void write(const fs::path& p, const std::string& s) {
    std::ofstream f(p, std::ios::binary);
    f << s;
}

// A palette with a few distinct colours: entry i is (i, i, i) in 6 bits, entry 0 black.
std::array<uint8_t, 768> grey_palette() {
    // Holds 256 entries of three bytes each. Only the low six bits are kept, so entry i + 64
    // repeats entry i: entries 1 and 65 are both (1, 1, 1).
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 256; ++i) p[std::size_t(i) * 3] = p[std::size_t(i) * 3 + 1] = p[std::size_t(i) * 3 + 2] = uint8_t(i & 63);
    return p;
}

// Folds i with & 63, the same way grey_palette does, before expand6, so grey8(1) equals grey8(65),
// and tile t's pixels are expected to import as palette entry t + 1.
uint8_t grey8(int i) { return platform::expand6(uint8_t(i & 63)); }

// A tileset picture of `tiles` tiles in one row: tile t is filled with palette entry t + 1, its pixel (0, 0)
// clear (colour 0).
void tileset_png(const fs::path& p, int tiles, int w_px = 0) {
    // The width defaults to 16 pixels per tile; w_px gives a width that is not whole tiles, such
    // as the ragged case's 40.
    const int w = w_px ? w_px : tiles * 16, h = 16;
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = &rgba[(std::size_t(y) * w + x) * 4];
            // x / 16 picks the tile, so pixels 16 to 31 belong to tile 1 and get entry 2.
            const uint8_t g = grey8(x / 16 + 1);
            d[0] = d[1] = d[2] = g;
            // Alpha is 0 only at each tile's top-left pixel, which expected_level stores as entry
            // 0.
            d[3] = (x % 16 == 0 && y == 0) ? 0 : 255;
        }
    // A failed ASSERT in a void helper only returns from this function; the test goes on, marked
    // as failed.
    ASSERT_TRUE(platform::write_png(p.string(), w, h, rgba.data()));
}

// Gives exactly 5000 values, with first and second in cells 0 and 1 and the rest 0. The values are
// uint32_t, so a gid that carries Tiled's flip bits is printed whole.
std::string csv_cells(uint32_t first = 1, uint32_t second = 2) {
    std::string s;
    for (int i = 0; i < 5000; ++i) {
        s += std::to_string(i == 0 ? first : i == 1 ? second : 0);
        // Puts a comma after every value but the last, and a line break after every hundredth, so
        // cell 99 ends ",\n" and the CSV spans 50 lines.
        if (i + 1 < 5000) s += i % 100 == 99 ? ",\n" : ",";
    }
    return s;
}

std::string tmx(const std::string& data = "<data encoding=\"csv\">\n" + csv_cells() + "\n</data>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"100\" height=\"50\" "
           "tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n"
           " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"2\" columns=\"2\">\n"
           "  <image source=\"tiles.png\" trans=\"000000\" width=\"32\" height=\"16\"/>\n"
           " </tileset>\n"
           " <layer id=\"1\" name=\"level\" width=\"100\" height=\"50\">\n  " + data + "\n </layer>\n"
           "</map>\n";
}

std::string json_map(const std::string& layer_data = "\"data\":[" + csv_cells() + "]") {
    return "{ \"type\":\"map\", \"orientation\":\"orthogonal\", \"infinite\":false, \"width\":100, \"height\":50,\n"
           "  \"tilewidth\":16, \"tileheight\":16,\n"
           "  \"tilesets\":[{\"firstgid\":1, \"image\":\"tiles.png\", \"tilewidth\":16, \"tileheight\":16,\n"
           "                \"transparentcolor\":\"#000000\", \"imagewidth\":32, \"imageheight\":16}],\n"
           "  \"layers\":[{\"type\":\"tilelayer\", \"name\":\"level\", \"width\":100, \"height\":50,\n"
           "              " + layer_data + "}]\n}\n";
}

// Replaces the first match only. A pattern that is not found fails the test, so an unchanged good
// map cannot pass as a refusal case.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Four bytes per cell, low byte first, the way Tiled stores gids in binary layer data; cells 0 and
// 1 get gids 1 and 2. Fewer cells give data too short for the level.
std::vector<uint8_t> cell_bytes(std::size_t cells = 5000) {
    std::vector<uint8_t> raw(cells * 4, 0);
    raw[0] = 1;
    if (cells > 1) raw[4] = 2;
    return raw;
}

// A PNG from its header fields, palette (may be empty) and filtered lines.
std::string png_of(const std::vector<uint8_t>& ihdr, const std::vector<uint8_t>& plte, const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Each chunk is its big-endian length, its type, its data, and then the CRC-32 of type and
    // data. from marks where the type starts, so the length is left out of the CRC, as PNG
    // requires.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        const uint32_t n = uint32_t(data.size());
        png.insert(png.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        const std::size_t from = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uint32_t c = uint32_t(crc32(0, png.data() + from, uInt(png.size() - from)));
        png.insert(png.end(), {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    };
    chunk("IHDR", ihdr);
    if (!plte.empty()) chunk("PLTE", plte);
    // The filtered lines are packed as zlib, since false means not gzip.
    chunk("IDAT", tiled::pack(raw, false));
    chunk("IEND", {});
    return std::string(png.begin(), png.end());
}

// Each test gets a directory of its own, named by process id and test name. SetUp empties it first
// in case an earlier run left it behind, then writes the good two-tile tiles.png that the maps
// refer to.
class TiledImport : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zm_tiled_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        tileset_png(dir / "tiles.png", 2);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the map under name and imports it with the grey palette; a refusal surfaces as
    // tiled::Refusal.
    std::vector<uint8_t> import(const std::string& name, const std::string& text) {
        write(dir / name, text);
        return tiled::import_level((dir / name).string(), grey_palette());
    }
};

// The map file the fixtures stand for: cells 1 and 2 set, two tiles of entries 1 and 2 with a clear corner.
std::vector<uint8_t> expected_level() {
    // After the 5008 header and cell bytes, each tile is four bytes and then 256 pixel entries, so
    // tile t's first pixel is at 5008 + 260 * t + 4.
    std::vector<uint8_t> b = {16, 0, 16, 0, 100, 0, 50, 0};
    std::vector<uint8_t> cells(5000, 0);
    cells[0] = 1;
    cells[1] = 2;
    b.insert(b.end(), cells.begin(), cells.end());
    for (int t = 0; t < 2; ++t) {
        b.insert(b.end(), {16, 0, 16, 0});
        // Pixel 0, the clear corner, becomes entry 0; every other pixel is t + 1.
        for (int i = 0; i < 256; ++i) b.push_back(i == 0 ? 0 : uint8_t(t + 1));
    }
    return b;
}

TEST_F(TiledImport, EveryEncodingOfTmxAndJsonReadsTheSameLevel) {
    const std::vector<uint8_t> raw = cell_bytes();
    // The same cells three ways: raw, zlib-packed and gzip-packed, each then base64-encoded.
    const std::string b64 = tiled::base64_encode(raw), z = tiled::base64_encode(tiled::pack(raw, false)), gz = tiled::base64_encode(tiled::pack(raw, true));
    std::string tiles;
    // The XML form has one <tile/> per cell, with a gid only on the first two. A <tile/> without a
    // gid must read as an empty cell for the level to match.
    for (int i = 0; i < 5000; ++i) tiles += "<tile" + std::string(i < 2 ? " gid=\"" + std::to_string(i + 1) + "\"" : "") + "/>";
    const std::vector<std::pair<std::string, std::string>> maps = {
        {"csv.tmx", tmx()},
        {"b64.tmx", tmx("<data encoding=\"base64\">\n   " + b64 + "\n  </data>")},
        {"zlib.tmx", tmx("<data encoding=\"base64\" compression=\"zlib\">" + z + "</data>")},
        {"gzip.tmx", tmx("<data encoding=\"base64\" compression=\"gzip\">" + gz + "</data>")},
        {"xml.tmx", tmx("<data>" + tiles + "</data>")},
        {"csv.json", json_map()},
        {"b64.json", json_map("\"encoding\":\"base64\", \"data\":\"" + b64 + "\"")},
        {"zlib.json", json_map("\"encoding\":\"base64\", \"compression\":\"zlib\", \"data\":\"" + z + "\"")},
        {"gzip.json", json_map("\"encoding\":\"base64\", \"compression\":\"gzip\", \"data\":\"" + gz + "\"")},
        // the tileset in a file of its own, as Tiled keeps a shared one
        {"ext.tmx", replaced(tmx(), tmx().substr(tmx().find(" <tileset"), tmx().find(" <layer") - tmx().find(" <tileset")),
                             " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n")},
        {"ext.json", replaced(json_map(), "\"image\":\"tiles.png\"", "\"source\":\"tiles.tsx\"")},
    };
    // The shared tileset that both ext maps point to. It is written before the loop so both find
    // it.
    write(dir / "tiles.tsx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" name=\"tiles\" tilewidth=\"16\" "
                             "tileheight=\"16\" tilecount=\"2\" columns=\"2\">\n <image source=\"tiles.png\" trans=\"000000\" "
                             "width=\"32\" height=\"16\"/>\n</tileset>\n");
    for (const auto& named : maps) {
        const std::string& name = named.first;
        const std::string& text = named.second;
        SCOPED_TRACE(name);
        std::vector<uint8_t> got;
        // got stays empty after a refusal, so the next check fails as well and shows the
        // difference.
        EXPECT_EQ(refusal_of([&] { got = import(name, text); }), "(accepted)");
        EXPECT_EQ(got, expected_level());
    }
}

TEST_F(TiledImport, AnIndexedPictureKeepsItsIndicesWhereTwoEntriesShareAColour) {
    // entries 1 and 65 are the same grey (6 bits): an indexed picture says which one it means
    std::vector<uint8_t> plte;
    // The PLTE chunk is 256 RGB triples of grey8(i), so entries 1 and 65 are identical colours.
    for (int i = 0; i < 256; ++i) plte.insert(plte.end(), 3, grey8(i));
    std::vector<uint8_t> raw;
    for (int y = 0; y < 16; ++y) {
        raw.push_back(y % 2 ? 2 : 0);  // the Up filter on every other line
        // Even lines hold 65 under tile 0 and 2 under tile 1, unfiltered. Odd lines are zero
        // differences under Up, so each repeats the line above, and tile 0 is 65 throughout.
        for (int x = 0; x < 32; ++x) raw.push_back(y % 2 ? 0 : (x < 16 ? 65 : 2));
    }
    // IHDR: width 32, height 16, 8 bits, colour type 3 (indexed), no interlace.
    write(dir / "tiles.png", png_of({0, 0, 0, 32, 0, 0, 0, 16, 8, 3, 0, 0, 0}, plte, raw));
    std::vector<uint8_t> want = expected_level();
    // Tile 0 keeps 65 in all 256 pixels, its corner included, since this picture has no clear
    // pixel; offset 5008 + 4 is its first pixel.
    for (int i = 0; i < 256; ++i) want[5008 + 4 + std::size_t(i)] = 65;
    // Tile 1's pixels start 260 bytes after tile 0's.
    for (int i = 0; i < 256; ++i) want[5008 + 260 + 4 + std::size_t(i)] = 2;
    EXPECT_EQ(import("map.tmx", tmx()), want);
}

// Every refusal: the fixture is the good map with one thing changed; the message names the file and the place.
TEST_F(TiledImport, RefusesWhatTheLevelCannotBeNamingThePlace) {
    const std::string good = tmx();
    const std::string csv = csv_cells();
    struct Case {
        const char* what;
        std::string name, text;
        std::string says;
        // Changes the directory before the import; cases that need only a different map text leave
        // it null.
        std::function<void(const fs::path&)> also = nullptr;
    };
    const std::vector<Case> cases = {
        {"infinite", "m.tmx", replaced(good, "infinite=\"0\"", "infinite=\"1\""), "m.tmx:2: an infinite map"},
        {"infinite json", "m.json", replaced(json_map(), "\"infinite\":false", "\"infinite\":true"), "m.json:1: an infinite map"},
        {"chunks", "m.tmx", tmx("<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"16\" height=\"16\">0</chunk></data>"),
         "m.tmx:7: an infinite map"},
        {"narrow", "m.tmx", replaced(good, "width=\"100\" height=\"50\" tilewidth", "width=\"99\" height=\"50\" tilewidth"),
         "m.tmx:2: the map is 99 x 50, the level is 100 x 50"},
        {"short json", "m.json", replaced(json_map(), "\"height\":50,\n", "\"height\":51,\n"), "the map is 100 x 51"},
        {"big tiles", "m.tmx", replaced(good, "tilewidth=\"16\" tileheight=\"16\" infinite", "tilewidth=\"32\" tileheight=\"32\" infinite"),
         "m.tmx:2: the map's tile is 32 x 32, the game's tiles are 16 x 16"},
        {"tileset tiles", "m.tmx", replaced(good, "name=\"tiles\" tilewidth=\"16\"", "name=\"tiles\" tilewidth=\"8\""),
         "m.tmx:3: the tileset's tile is 8 x 16"},
        {"flipped", "m.tmx", tmx("<data encoding=\"csv\">" + csv_cells(1, 0x80000002u) + "</data>"),
         "m.tmx: cell (1, 0) is flipped or turned"},
        {"turned", "m.json", json_map("\"data\":[" + csv_cells(0x20000001u, 2) + "]"), "m.json: cell (0, 0) is flipped or turned"},
        {"missing tile", "m.tmx", tmx("<data encoding=\"csv\">" + csv_cells(1, 3) + "</data>"),
         "m.tmx: cell (1, 0) holds tile 3, which the tileset does not have"},
        {"too many tiles", "m.tmx", good, "m.tmx:3: the tileset has 32 tiles, the game holds 31",
         [](const fs::path& d) { tileset_png(d / "tiles.png", 32); }},
        {"ragged picture", "m.tmx", good, "tiles.png: the picture is 40 x 16, not whole 16 x 16 tiles",
         [](const fs::path& d) { tileset_png(d / "tiles.png", 3, 40); }},
        {"two layers", "m.tmx", replaced(good, "</layer>", "</layer>\n <layer id=\"2\" name=\"more\" width=\"100\" height=\"50\"/>"),
         "m.tmx:60: a second tile layer"},
        {"two layers json", "m.json", replaced(json_map(), "]}]", "]}, {\"type\":\"tilelayer\"}]"), "m.json:55: a second tile layer"},
        {"two tilesets", "m.tmx", replaced(good, " <layer", " <tileset firstgid=\"9\" source=\"x.tsx\"/>\n <layer"),
         "m.tmx:6: a second tileset"},
        {"no tile layer", "m.tmx", replaced(good, "<layer id=\"1\"", "<imagelayer id=\"1\""), ""},
        {"few cells", "m.tmx", tmx("<data encoding=\"csv\">" + csv.substr(0, csv.rfind(',')) + "</data>"),
         "m.tmx:7: the layer holds 4999 cells, the level 5000"},
        {"bad csv", "m.tmx", tmx("<data encoding=\"csv\">" + replaced(csv, "0,0,", "0,x,") + "</data>"), "m.tmx:7: the layer's CSV data holds \"x\""},
        {"damaged base64", "m.tmx", tmx("<data encoding=\"base64\">AAA*</data>"), "m.tmx:7: the layer's base64 data is damaged"},
        {"short zlib", "m.tmx", tmx("<data encoding=\"base64\" compression=\"zlib\">" + tiled::base64_encode(tiled::pack(cell_bytes(4999), false)) + "</data>"),
         "m.tmx:7: the layer's zlib data is damaged or not 100 x 50 cells"},
        {"zlib bomb", "m.tmx", tmx("<data encoding=\"base64\" compression=\"gzip\">" + tiled::base64_encode(tiled::pack(std::vector<uint8_t>(1 << 24), true)) + "</data>"),
         "m.tmx:7: the layer's gzip data is damaged or not 100 x 50 cells"},
        {"zstd", "m.tmx", tmx("<data encoding=\"base64\" compression=\"zstd\">AAAA</data>"), "m.tmx:7: layer data compressed with zstd"},
        {"isometric", "m.tmx", replaced(good, "orthogonal", "isometric"), "m.tmx:2: an isometric map"},
        {"unclosed", "m.tmx", good.substr(0, good.size() - 8), "m.tmx:59: <map> is not closed"},
        {"mismatched", "m.tmx", replaced(good, "</layer>", "</layr>"), "m.tmx:59: </...> does not close <layer>"},
        {"deep", "m.tmx", replaced(good, "</map>", [] { std::string s; for (int i = 0; i < 100; ++i) s += "<a>"; return s; }()),
         "elements nested too deep"},
        {"deep json", "m.json", std::string(100000, '['), "m.json:1: arrays or objects nested too deep"},
        {"broken json", "m.json", replaced(json_map(), "\"width\":100,", "\"width\":100,,"), "m.json:1: an object key is expected"},
        {"not a map", "m.json", "{\"type\":\"tileset\"}", "m.json:1: not a Tiled map"},
        {"empty", "m.tmx", "", "m.tmx: an empty file"},
        {"no picture", "m.tmx", replaced(good, "source=\"tiles.png\"", "source=\"gone.png\""), "gone.png: cannot be read"},
        {"off colour", "m.tmx", good, "tiles.png: tile 1 pixel (3, 4): the colour #ff0000 is not in the game's palette",
         [](const fs::path& d) {
             // Both tiles are filled with grey8(1) and are fully opaque, 32 x 16 pixels in all.
             std::vector<uint8_t> rgba(32 * 16 * 4, 255);
             for (int i = 0; i < 32 * 16; ++i) rgba[std::size_t(i) * 4] = rgba[std::size_t(i) * 4 + 1] = rgba[std::size_t(i) * 4 + 2] = grey8(1);
             // Offset 4 * 32 + 16 + 3 is row 4, x 19 of the picture. x 19 is pixel 3 of tile 1, so
             // the message names tile 1, pixel (3, 4).
             uint8_t* p = &rgba[(4 * 32 + 16 + 3) * 4];
             p[0] = 255, p[1] = 0, p[2] = 0;
             platform::write_png((d / "tiles.png").string(), 32, 16, rgba.data());
         }},
        {"half clear", "m.tmx", good, "tiles.png: tile 0 pixel (0, 0) is half transparent",
         [](const fs::path& d) {
             std::vector<uint8_t> rgba(32 * 16 * 4, 255);
             for (int i = 0; i < 32 * 16; ++i) rgba[std::size_t(i) * 4] = rgba[std::size_t(i) * 4 + 1] = rgba[std::size_t(i) * 4 + 2] = grey8(1);
             // Byte 3 is the alpha of pixel (0, 0), the first pixel of tile 0; 128 is neither
             // clear nor opaque.
             rgba[3] = 128;
             platform::write_png((d / "tiles.png").string(), 32, 16, rgba.data());
         }},
        {"damaged picture", "m.tmx", good, "tiles.png: damaged PNG",
         [](const fs::path& d) {
             std::ifstream in(d / "tiles.png", std::ios::binary);
             std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             // Flips one byte past the signature and the IHDR chunk, which take the first 33
             // bytes; the reader must report a damaged PNG.
             b[40] = char(b[40] ^ 0x55);
             write(d / "tiles.png", b);
         }},
        {"cut picture", "m.tmx", good, "tiles.png: damaged PNG (chunk IDAT cut short)",
         [](const fs::path& d) { fs::resize_file(d / "tiles.png", 50); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // tiles.png is rewritten before every case, because earlier cases' also overwrote or cut
        // it.
        tileset_png(dir / "tiles.png", 2);
        if (c.also) c.also(dir);
        const std::string said = refusal_of([&] { import(c.name, c.text); });
        EXPECT_NE(said, "(accepted)");
        // A refusal is a single line, with no newline inside.
        EXPECT_EQ(said.find('\n'), std::string::npos) << said;
        // An empty says, as in "no tile layer", checks only that the map is refused.
        if (!c.says.empty()) {
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
        }
    }
}

TEST(TiledReaders, Base64AndPackedDataAreBoundedAndExact) {
    bool ok = false;
    // "AQID" is one full group decoding to three bytes; "AQ==" is one byte with padding.
    EXPECT_EQ(tiled::base64_decode("AQID", ok), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(tiled::base64_decode("AQ==", ok), (std::vector<uint8_t>{1}));
    EXPECT_TRUE(ok);
    // Each must be refused: padding that leaves a group short, padding after a full group, a lone
    // character, data after padding, and a character outside the alphabet.
    for (const char* bad : {"AQ=", "AQID=", "A", "AQ==AQ==", "AQ!D"}) {
        tiled::base64_decode(bad, ok);
        EXPECT_FALSE(ok) << bad;
    }
    const std::vector<uint8_t> raw(100, 7);
    // unpack takes the packed bytes, whether they are gzip, and the exact size expected; here that
    // is 100 bytes.
    EXPECT_EQ(tiled::unpack(tiled::pack(raw, true), true, 100, ok), raw);
    EXPECT_TRUE(ok);
    tiled::unpack(tiled::pack(raw, true), true, 99, ok);  // more than asked for
    EXPECT_FALSE(ok);
    tiled::unpack(tiled::pack(raw, false), true, 100, ok);  // zlib where gzip is said
    EXPECT_FALSE(ok);
    // A stray byte after the end of the zlib stream is refused as well.
    std::vector<uint8_t> trailing = tiled::pack(raw, false);
    trailing.push_back(0);
    tiled::unpack(trailing, false, 100, ok);
    EXPECT_FALSE(ok);
}

TEST(TiledReaders, PngThroughEveryFilterAndDamage) {
    // an RGBA picture, each line under another of the five filters
    const int w = 37, h = 10, bpp = 4;
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
    // A byte pattern with no short repeat, so a wrong prediction from any filter changes the
    // result.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 131) ^ (i >> 3));
    std::vector<uint8_t> raw;
    const std::size_t stride = std::size_t(w) * bpp;
    for (int y = 0; y < h; ++y) {
        const int f = y % 5;
        raw.push_back(uint8_t(f));
        for (std::size_t i = 0; i < stride; ++i) {
            // Gives 0 above the first line, as PNG treats a missing neighbour.
            auto at = [&](int yy, std::size_t ii) -> int { return yy < 0 ? 0 : rgba[std::size_t(yy) * stride + ii]; };
            // a is the byte to the left, b the byte above and c the byte up and to the left, each
            // 0 outside the picture.
            const int a = i >= bpp ? at(y, i - bpp) : 0, b = at(y - 1, i), c = i >= bpp ? at(y - 1, i - bpp) : 0;
            const int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : tiled::paeth(a, b, c);
            // Stores the byte minus its prediction, wrapped to 0 to 255 by the cast; the decoder
            // must add it back.
            raw.push_back(uint8_t(at(y, i) - pred));
        }
    }
    // IHDR: 37 x 10 pixels, 8 bits, colour type 6 (RGBA), no interlace.
    const std::string b = png_of({0, 0, 0, uint8_t(w), 0, 0, 0, uint8_t(h), 8, 6, 0, 0, 0}, {}, raw);
    // A limit of 1 << 20 leaves room. Passing 100 instead must refuse the 37 x 10 picture as too
    // large, naming its size.
    const tiled::Rgba got = tiled::decode_png(b, "x.png", 1 << 20);
    EXPECT_EQ(got.w, w);
    EXPECT_EQ(got.h, h);
    EXPECT_EQ(got.px, rgba);
    EXPECT_NE(refusal_of([&] { tiled::decode_png(b, "x.png", 100); }).find("x.png: the picture is 37 x 10 pixels, too large"),
              std::string::npos);
    // every cut of the file and every flipped byte is refused, none read past its end
    for (std::size_t n = 0; n < b.size(); n += 3) {
        EXPECT_NE(refusal_of([&] { tiled::decode_png(b.substr(0, n), "x.png", 1 << 20); }), "(accepted)");
        std::string flipped = b;
        flipped[n] = char(flipped[n] ^ 0x10);
        EXPECT_NE(refusal_of([&] { tiled::decode_png(flipped, "x.png", 1 << 20); }), "(accepted)") << n;
    }
    // 16-bit and interlaced pictures are refused with what to do
    EXPECT_NE(refusal_of([&] { tiled::decode_png(png_of({0, 0, 0, 1, 0, 0, 0, 1, 16, 2, 0, 0, 0}, {}, {0, 0, 0, 0, 0, 0, 0}), "x.png", 9); })
                  .find("save it with 8-bit colours"), std::string::npos);
    // The last IHDR byte, 1, is Adam7 interlacing; the data is one filter byte and one RGB pixel.
    EXPECT_NE(refusal_of([&] { tiled::decode_png(png_of({0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 1}, {}, {0, 0, 0, 0}), "x.png", 9); })
                  .find("interlaced"), std::string::npos);
}

}  // namespace
