// Readers of what Tiled saves, limited to what a level of the game needs: a small XML reader for TMX, a small
// JSON reader, base64 with zlib or gzip, and 8-bit PNG. Everything they read comes from outside: sizes are
// bounded, and damaged input ends in a Refusal naming the file and the place, never in a crash.
// Only the standard library and zlib, so the tests can build this file on its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tiled {

struct Refusal {
    std::string what;  // one line: "file:line: what is wrong"
};
// Throws the Refusal "file:line: what" ("file: what" for line 0).
[[noreturn]] void refuse(const std::string& file, int line, const std::string& what);

// ----- XML ----------------------------------------------------------------------------------------------
struct XmlNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string text;  // the character data, entities resolved
    std::vector<XmlNode> kids;
    int line = 0;
    const std::string* attr(const std::string& key) const;
};
XmlNode parse_xml(const std::string& text, const std::string& file);

// ----- JSON ---------------------------------------------------------------------------------------------
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string str;
    std::vector<Json> items;                            // Array
    std::vector<std::string> keys;                      // Object: its keys
    std::vector<Json> values;                           // and their values
    int line = 0;
    const Json* get(const std::string& key) const;
};
Json parse_json(const std::string& text, const std::string& file);

// ----- layer data ---------------------------------------------------------------------------------------
// Base64 (whitespace allowed between the characters); an empty result with `ok` false when damaged.
std::vector<uint8_t> base64_decode(const std::string& in, bool& ok);
// zlib or gzip data that must unpack to exactly `expect` bytes; `ok` false when it does not.
std::vector<uint8_t> unpack(const std::vector<uint8_t>& in, bool gzip, std::size_t expect, bool& ok);
// The other way, for writing a map: base64 without line breaks, and zlib or gzip data (a Refusal when zlib
// cannot pack).
std::string base64_encode(const std::vector<uint8_t>& in);
std::vector<uint8_t> pack(const std::vector<uint8_t>& in, bool gzip);

// ----- PNG ----------------------------------------------------------------------------------------------
struct Rgba {
    int w = 0, h = 0;
    std::vector<uint8_t> px;          // 4 bytes a pixel
    std::vector<int> index;           // an indexed picture's own indices (else empty)
    std::vector<uint8_t> plte;        // its palette, 3 bytes an entry
};
// 8-bit grey, RGB, grey with alpha, RGBA and indexed at 1, 2, 4 or 8 bits, not interlaced; at most
// `max_pixels` pixels.
Rgba decode_png(const std::string& bytes, const std::string& file, std::size_t max_pixels);

// ----- the level ----------------------------------------------------------------------------------------
constexpr int map_w = 100, map_h = 50, tile = 16, max_tiles = 31;

// What a map says about the level: the 5000 cells as Tiled's global tile ids and the one tileset.
struct MapRead {
    std::vector<uint32_t> gids;  // map_w * map_h
    uint32_t firstgid = 1;
    std::string image;           // the tileset picture, relative to `base`
    std::string base;            // the folder of the file that names the picture
    bool has_trans = false;
    std::array<uint8_t, 3> trans{};
    std::string tileset_where;   // "file:line" of the tileset, for messages
};
MapRead read_tmx(const std::string& text, const std::string& file);
MapRead read_json_map(const std::string& text, const std::string& file);

// Reads a map (TMX or JSON, by its first character) and its tileset picture, and returns the map file's
// bytes as the game reads them. `rgb6` is the palette (6 bits per value, 256 entries).
std::vector<uint8_t> import_level(const std::string& map_path, const std::array<uint8_t, 768>& rgb6);

// A whole file, refused when larger than `limit`.
std::string read_bounded(const std::string& path, std::size_t limit);

}  // namespace tiled
