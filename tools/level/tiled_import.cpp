// `level import`: a level made in Tiled back into the game's map file. What a map may be is the game's level
// and nothing more: orthogonal, 100 x 50 cells of 16 x 16, one tile layer, one tileset cut from one picture in
// the game's palette. Anything else is refused with the file and the place named.
// Only the standard library, zlib and the Tiled readers: the tests build this file on its own.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "../kit/tiled_read.h"

namespace tiled {

namespace {

// Read limits: 4 MiB for map and tileset text, 16 MiB for the tileset picture.
constexpr std::size_t map_limit = std::size_t(4) << 20;
constexpr std::size_t picture_limit = std::size_t(16) << 20;
// The top four bits of a gid; a cell with any of them set is refused.
constexpr uint32_t flip_bits = 0xF0000000u;  // flipped across, down, diagonally, or turned (hexagonal maps)

bool whole(const std::string& s, uint64_t& v) {
    // Only plain decimal digits, no sign or space, and at most 10 of them so stoull always fits; a
    // value above 4294967295, such as 4294967296, is refused.
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoull(s);
    return v <= 0xFFFFFFFFu;
}

bool colour(std::string s, std::array<uint8_t, 3>& rgb) {
    // A leading '#' is optional; eight digits are read as aarrggbb with the alpha pair dropped, so
    // "#ff102030" gives 0x10, 0x20, 0x30.
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() == 8) s.erase(0, 2);  // #aarrggbb
    if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(std::stoul(s.substr(std::size_t(i) * 2, 2), nullptr, 16));
    return true;
}

std::string folder_of(const std::string& path) {
    // A path with no folder gives ".", so "map.tmx" naming "tiles.png" reads "./tiles.png".
    const std::string p = std::filesystem::path(path).parent_path().string();
    return p.empty() ? "." : p;
}

// The cells from unpacked layer bytes: 4 bytes a cell, low byte first.
std::vector<uint32_t> cells_of(const std::vector<uint8_t>& b) {
    // Callers check the size first; bytes past a multiple of 4 would be dropped.
    std::vector<uint32_t> gids(b.size() / 4);
    for (std::size_t i = 0; i < gids.size(); ++i)
        gids[i] = uint32_t(b[i * 4]) | uint32_t(b[i * 4 + 1]) << 8 | uint32_t(b[i * 4 + 2]) << 16 | uint32_t(b[i * 4 + 3]) << 24;
    return gids;
}

std::vector<uint32_t> from_base64(const std::string& text, const std::string& compression, const std::string& file, int line) {
    // 5000 cells of 4 bytes: 20000 bytes, the limit for unpacking and the length required after
    // it.
    const std::size_t size = std::size_t(map_w) * map_h * 4;
    bool ok = false;
    std::vector<uint8_t> b = base64_decode(text, ok);
    if (!ok) refuse(file, line, "the layer's base64 data is damaged");
    if (compression == "zlib" || compression == "gzip") {
        b = unpack(b, compression == "gzip", size, ok);
        if (!ok) refuse(file, line, "the layer's " + compression + " data is damaged or not 100 x 50 cells");
    } else if (!compression.empty()) {
        refuse(file, line, "layer data compressed with " + compression + ": save with zlib, gzip or none");
    }
    // The length is checked for uncompressed data as well, so 19996 bytes report 4999 cells.
    if (b.size() != size) refuse(file, line, "the layer holds " + std::to_string(b.size() / 4) + " cells, the level 5000");
    return cells_of(b);
}

// Values are split by commas with whitespace allowed around them, and a comma after the last is
// accepted; an empty field, as in "1,,2", is refused because an empty token fails whole.
std::vector<uint32_t> from_csv(const std::string& text, const std::string& file, int line) {
    std::vector<uint32_t> gids;
    gids.reserve(std::size_t(map_w) * map_h);
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        if (at >= text.size()) break;
        const std::size_t from = at;
        while (at < text.size() && text[at] != ',' && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        uint64_t v = 0;
        // The quoted token is cut to 16 characters.
        if (!whole(text.substr(from, at - from), v)) refuse(file, line, "the layer's CSV data holds \"" + text.substr(from, std::min<std::size_t>(at - from, 16)) + "\"");
        // Checked before pushing, so the 5001st value is refused and at most 5000 are kept.
        if (gids.size() >= std::size_t(map_w) * map_h) refuse(file, line, "the layer holds more than 5000 cells");
        gids.push_back(static_cast<uint32_t>(v));
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        if (at < text.size()) {
            if (text[at] != ',') refuse(file, line, "the layer's CSV data is damaged");
            ++at;
        }
    }
    if (gids.size() != std::size_t(map_w) * map_h)
        refuse(file, line, "the layer holds " + std::to_string(gids.size()) + " cells, the level 5000");
    return gids;
}

void check_size(bool ok, uint64_t w, uint64_t h, const std::string& what, int want, const std::string& file, int line) {
    // ok is false when the width or height attribute is missing; want == tile selects 16 x 16, any
    // other value the level's 100 x 50.
    if (!ok) refuse(file, line, what + " has no size");
    if (w != uint64_t(want == tile ? tile : map_w) || h != uint64_t(want == tile ? tile : map_h))
        refuse(file, line, what + " is " + std::to_string(w) + " x " + std::to_string(h) +
                               (want == tile ? ", the game's tiles are 16 x 16" : ", the level is 100 x 50"));
}

// ----- TMX ----------------------------------------------------------------------------------------------
struct TmxState {
    // File and output are shared by reference through the nested calls; the counts run across
    // groups, so a second tileset or tile layer anywhere in the nesting is refused.
    const std::string& file;
    MapRead& out;
    int tile_layers = 0, tilesets = 0;
};

uint64_t num(const XmlNode& n, const char* key, const std::string& file, uint64_t fallback) {
    // An absent attribute gives fallback; one present but not a whole number is refused, quoting
    // at most 16 characters.
    const std::string* v = n.attr(key);
    if (!v) return fallback;
    uint64_t x = 0;
    if (!whole(*v, x)) refuse(file, n.line, "<" + n.name + "> " + key + "=\"" + v->substr(0, 16) + "\" is not a number");
    return x;
}

void tmx_tileset(const XmlNode& t, const std::string& file, MapRead& out, int depth) {
    // An external tileset is read relative to the folder of the file naming it and walked at depth
    // 1, where a further source is refused, so references go at most one file deep.
    if (const std::string* src = t.attr("source")) {
        if (depth > 0) refuse(file, t.line, "a tileset that names another");
        const std::string path = folder_of(file) + "/" + *src;
        const XmlNode ext = parse_xml(read_bounded(path, map_limit), path);
        if (ext.name != "tileset") refuse(path, ext.line, "not a tileset");
        tmx_tileset(ext, path, out, depth + 1);
        return;
    }
    // tileset_where keeps the file and line of the tileset's own contents, external or not, for
    // the later count refusal.
    out.tileset_where = file + ":" + std::to_string(t.line);
    check_size(true, num(t, "tilewidth", file, 0), num(t, "tileheight", file, 0), "the tileset's tile", tile, file, t.line);
    if (num(t, "margin", file, 0) != 0 || num(t, "spacing", file, 0) != 0)
        refuse(file, t.line, "a tileset with margins or spacing: the tiles must touch");
    const XmlNode* image = nullptr;
    // The last <image> child wins; a <tile> holding its own <image> is a tileset of single
    // pictures and is refused.
    for (const XmlNode& k : t.kids) {
        if (k.name == "image") image = &k;
        if (k.name == "tile")
            for (const XmlNode& kk : k.kids)
                if (kk.name == "image") refuse(file, kk.line, "a tileset of single pictures: the level's tiles are cut from one");
    }
    if (!image || !image->attr("source")) refuse(file, t.line, "the tileset has no picture");
    out.image = *image->attr("source");
    // The picture is found relative to the file holding the tileset, which for an external tileset
    // is that file's folder.
    out.base = folder_of(file);
    // Without trans, only fully clear pixels become colour 0 in the import.
    if (const std::string* trans = image->attr("trans")) {
        if (!colour(*trans, out.trans)) refuse(file, image->line, "trans=\"" + trans->substr(0, 16) + "\" is not a colour");
        out.has_trans = true;
    }
}

void tmx_layers(const XmlNode& parent, TmxState& st) {
    for (const XmlNode& n : parent.kids) {
        // Groups are walked in place; other kinds, such as object groups and image layers, are
        // passed over.
        if (n.name == "group") {
            tmx_layers(n, st);
        } else if (n.name == "tileset") {
            if (++st.tilesets > 1) refuse(st.file, n.line, "a second tileset: the level's tiles are one tileset");
            // firstgid comes from the map's own <tileset> element, even when the contents come
            // from an external file.
            const uint64_t first = num(n, "firstgid", st.file, 0);
            if (first == 0) refuse(st.file, n.line, "the tileset has no firstgid");
            st.out.firstgid = static_cast<uint32_t>(first);
            tmx_tileset(n, st.file, st.out, 0);
        } else if (n.name == "layer") {
            if (++st.tile_layers > 1) refuse(st.file, n.line, "a second tile layer: the level has one");
            check_size(n.attr("width") && n.attr("height"), num(n, "width", st.file, 0), num(n, "height", st.file, 0),
                       "the tile layer", map_w, st.file, n.line);
            const XmlNode* data = nullptr;
            // The last <data> child is used; a chunk inside it means an infinite map.
            for (const XmlNode& k : n.kids)
                if (k.name == "data") data = &k;
            if (!data) refuse(st.file, n.line, "the tile layer has no data");
            for (const XmlNode& k : data->kids)
                if (k.name == "chunk") refuse(st.file, k.line, "an infinite map: the level is 100 x 50");
            const std::string enc = data->attr("encoding") ? *data->attr("encoding") : "";
            const std::string comp = data->attr("compression") ? *data->attr("compression") : "";
            if (enc == "csv") {
                st.out.gids = from_csv(data->text, st.file, data->line);
            } else if (enc == "base64") {
                st.out.gids = from_base64(data->text, comp, st.file, data->line);
            } else if (enc.empty()) {
                std::vector<uint32_t> gids;
                for (const XmlNode& k : data->kids) {
                    if (k.name != "tile") continue;
                    if (gids.size() >= std::size_t(map_w) * map_h) refuse(st.file, k.line, "the layer holds more than 5000 cells");
                    gids.push_back(static_cast<uint32_t>(num(k, "gid", st.file, 0)));
                }
                if (gids.size() != std::size_t(map_w) * map_h)
                    refuse(st.file, data->line, "the layer holds " + std::to_string(gids.size()) + " cells, the level 5000");
                st.out.gids = std::move(gids);
            } else {
                refuse(st.file, data->line, "layer data in the encoding \"" + enc.substr(0, 16) + "\"");
            }
        }
    }
}

// ----- JSON ---------------------------------------------------------------------------------------------
struct JsonState {
    const std::string& file;
    MapRead& out;
    int tile_layers = 0, tilesets = 0;
};

// Whole numbers 0 to 4294967295 only: the range checks come before the cast, and 16.5 is refused
// because it casts to 16, which differs.
uint64_t jnum(const Json& o, const char* key, const std::string& file, uint64_t fallback) {
    const Json* v = o.get(key);
    if (!v) return fallback;
    if (v->kind != Json::Number || v->number < 0 || v->number > 4294967295.0 || v->number != double(uint64_t(v->number)))
        refuse(file, v->line, std::string("\"") + key + "\" is not a whole number");
    return uint64_t(v->number);
}

std::string jstr(const Json& o, const char* key, const std::string& file) {
    // An absent key gives the empty string, so callers treat absent and "" alike.
    const Json* v = o.get(key);
    if (!v) return {};
    if (v->kind != Json::String) refuse(file, v->line, std::string("\"") + key + "\" is not a string");
    return v->str;
}

void json_tileset(const Json& t, const std::string& file, MapRead& out, int depth) {
    if (t.kind != Json::Object) refuse(file, t.line, "a tileset that is not an object");
    const std::string src = jstr(t, "source", file);
    if (!src.empty()) {
        if (depth > 0) refuse(file, t.line, "a tileset that names another");
        const std::string path = folder_of(file) + "/" + src;
        const std::string text = read_bounded(path, map_limit);
        // The external file is read as TSX when a '<' comes before any '{', else as JSON; find
        // gives npos for a missing character, so text with no '<' goes to JSON.
        if (text.find('<') < text.find('{')) {
            const XmlNode ext = parse_xml(text, path);
            if (ext.name != "tileset") refuse(path, ext.line, "not a tileset");
            tmx_tileset(ext, path, out, depth + 1);
        } else {
            json_tileset(parse_json(text, path), path, out, depth + 1);
        }
        return;
    }
    out.tileset_where = file + ":" + std::to_string(t.line);
    check_size(true, jnum(t, "tilewidth", file, 0), jnum(t, "tileheight", file, 0), "the tileset's tile", tile, file, t.line);
    if (jnum(t, "margin", file, 0) != 0 || jnum(t, "spacing", file, 0) != 0)
        refuse(file, t.line, "a tileset with margins or spacing: the tiles must touch");
    out.image = jstr(t, "image", file);
    if (out.image.empty()) refuse(file, t.line, "the tileset has no picture (a tileset of single pictures?)");
    out.base = folder_of(file);
    const std::string trans = jstr(t, "transparentcolor", file);
    if (!trans.empty()) {
        if (!colour(trans, out.trans)) refuse(file, t.get("transparentcolor")->line, "\"" + trans.substr(0, 16) + "\" is not a colour");
        out.has_trans = true;
    }
}

void json_layers(const Json& layers, JsonState& st) {
    if (layers.kind != Json::Array) refuse(st.file, layers.line, "\"layers\" is not a list");
    for (const Json& l : layers.items) {
        if (l.kind != Json::Object) refuse(st.file, l.line, "a layer that is not an object");
        const std::string type = jstr(l, "type", st.file);
        // A group without "layers" is passed over; layers of any other type, or with no type, are
        // ignored.
        if (type == "group") {
            if (const Json* kids = l.get("layers")) json_layers(*kids, st);
        } else if (type == "tilelayer") {
            if (++st.tile_layers > 1) refuse(st.file, l.line, "a second tile layer: the level has one");
            if (l.get("chunks")) refuse(st.file, l.line, "an infinite map: the level is 100 x 50");
            check_size(l.get("width") && l.get("height"), jnum(l, "width", st.file, 0), jnum(l, "height", st.file, 0),
                       "the tile layer", map_w, st.file, l.line);
            const Json* data = l.get("data");
            if (!data) refuse(st.file, l.line, "the tile layer has no data");
            const std::string enc = jstr(l, "encoding", st.file);
            // Array data is taken with no encoding or csv; each item must be a whole number in the
            // gid range, checked as jnum checks.
            if (data->kind == Json::Array && (enc.empty() || enc == "csv")) {
                if (data->items.size() != std::size_t(map_w) * map_h)
                    refuse(st.file, data->line, "the layer holds " + std::to_string(data->items.size()) + " cells, the level 5000");
                std::vector<uint32_t> gids;
                gids.reserve(data->items.size());
                for (const Json& v : data->items) {
                    if (v.kind != Json::Number || v.number < 0 || v.number > 4294967295.0 || v.number != double(uint64_t(v.number)))
                        refuse(st.file, v.line, "a cell that is not a tile number");
                    gids.push_back(static_cast<uint32_t>(v.number));
                }
                st.out.gids = std::move(gids);
            } else if (data->kind == Json::String && enc == "base64") {
                st.out.gids = from_base64(data->str, jstr(l, "compression", st.file), st.file, data->line);
            } else {
                refuse(st.file, data->line, "layer data in the encoding \"" + enc.substr(0, 16) + "\"");
            }
        }
    }
}

// ----- the tileset picture ------------------------------------------------------------------------------
std::string hex(const uint8_t* rgb) {
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return s;
}

}  // namespace

// The root must be <map>: orientation absent or orthogonal, infinite absent or 0, the map 100 x 50
// of 16 x 16 cells; tilesets and layers are then walked in document order and counted.
MapRead read_tmx(const std::string& text, const std::string& file) {
    const XmlNode map = parse_xml(text, file);
    if (map.name != "map") refuse(file, map.line, "not a Tiled map (<" + map.name + ">)");
    MapRead out;
    const std::string* orient = map.attr("orientation");
    if (orient && *orient != "orthogonal") refuse(file, map.line, "an " + orient->substr(0, 16) + " map: the level is orthogonal");
    if (num(map, "infinite", file, 0) != 0) refuse(file, map.line, "an infinite map: the level is 100 x 50");
    check_size(map.attr("width") && map.attr("height"), num(map, "width", file, 0), num(map, "height", file, 0), "the map",
               map_w, file, map.line);
    check_size(true, num(map, "tilewidth", file, 0), num(map, "tileheight", file, 0), "the map's tile", tile, file, map.line);
    TmxState st{file, out};
    tmx_layers(map, st);
    // The counts are checked only after the whole walk, since groups may hold the layer.
    if (st.tilesets == 0) refuse(file, map.line, "the map has no tileset");
    if (st.tile_layers == 0) refuse(file, map.line, "the map has no tile layer");
    return out;
}

// Checked in a fixed order: root fields, the one tileset in "tilesets", then the layers; infinite,
// when present, must be the boolean false.
MapRead read_json_map(const std::string& text, const std::string& file) {
    const Json map = parse_json(text, file);
    if (map.kind != Json::Object || jstr(map, "type", file) != "map") refuse(file, map.line, "not a Tiled map");
    MapRead out;
    const std::string orient = jstr(map, "orientation", file);
    if (!orient.empty() && orient != "orthogonal") refuse(file, map.get("orientation")->line, "an " + orient.substr(0, 16) + " map: the level is orthogonal");
    if (const Json* inf = map.get("infinite"); inf && (inf->kind != Json::Bool || inf->boolean))
        refuse(file, inf->line, "an infinite map: the level is 100 x 50");
    check_size(map.get("width") && map.get("height"), jnum(map, "width", file, 0), jnum(map, "height", file, 0), "the map",
               map_w, file, map.line);
    check_size(true, jnum(map, "tilewidth", file, 0), jnum(map, "tileheight", file, 0), "the map's tile", tile, file, map.line);
    const Json* sets = map.get("tilesets");
    if (!sets || sets->kind != Json::Array || sets->items.empty()) refuse(file, map.line, "the map has no tileset");
    if (sets->items.size() > 1) refuse(file, sets->items[1].line, "a second tileset: the level's tiles are one tileset");
    const Json& set = sets->items[0];
    if (set.kind != Json::Object) refuse(file, set.line, "a tileset that is not an object");
    const uint64_t first = jnum(set, "firstgid", file, 0);
    if (first == 0) refuse(file, set.line, "the tileset has no firstgid");
    out.firstgid = static_cast<uint32_t>(first);
    json_tileset(set, file, out, 0);
    JsonState st{file, out};
    const Json* layers = map.get("layers");
    if (!layers) refuse(file, map.line, "the map has no layers");
    json_layers(*layers, st);
    if (st.tile_layers == 0) refuse(file, map.line, "the map has no tile layer");
    return out;
}

std::vector<uint8_t> import_level(const std::string& map_path, const std::array<uint8_t, 768>& rgb6) {
    const std::string text = read_bounded(map_path, map_limit);
    // Leading whitespace and the bytes of a UTF-8 byte order mark are skipped in any mix; the
    // first other character picks the format: '<' TMX, anything else JSON.
    const std::size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first == std::string::npos) refuse(map_path, 0, "an empty file");
    const MapRead m = text[first] == '<' ? read_tmx(text, map_path) : read_json_map(text, map_path);

    // the tileset picture: whole 16 x 16 tiles, left to right and top to bottom, at most the game's 31
    const std::string pic_path = m.base + "/" + m.image;
    // The picture is bounded to 16 MiB and 1 << 22 pixels and must be whole tiles.
    const Rgba pic = decode_png(read_bounded(pic_path, picture_limit), pic_path, std::size_t(1) << 22);
    if (pic.w % tile != 0 || pic.h % tile != 0)
        refuse(pic_path, 0, "the picture is " + std::to_string(pic.w) + " x " + std::to_string(pic.h) + ", not whole 16 x 16 tiles");
    // Tiles run left to right, then top to bottom: a 64 x 32 picture gives 4 columns and 8 tiles.
    const int columns = pic.w / tile, count = columns * (pic.h / tile);
    // Too many tiles is reported at the tileset's own place, kept in tileset_where.
    if (count > max_tiles)
        refuse(m.tileset_where, 0, "the tileset has " + std::to_string(count) + " tiles, the game holds " + std::to_string(max_tiles));

    std::vector<uint8_t> out;
    // Little-endian words, as level_export reads them: the header 16, 16, 100, 50, then the 5000
    // cell bytes, then for each tile 16, 16 and its 256 indices.
    auto word = [&](int v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    word(tile);
    word(tile);
    word(map_w);
    word(map_h);
    // gids run row by row, so cell i is column i % 100, row i / 100.
    for (std::size_t i = 0; i < m.gids.size(); ++i) {
        const uint32_t g = m.gids[i];
        auto cell = [&] { return "cell (" + std::to_string(i % map_w) + ", " + std::to_string(i / map_w) + ")"; };
        if (g & flip_bits) refuse(map_path, 0, cell() + " is flipped or turned: the game draws tiles as they are");
        // A nonzero gid must lie in firstgid to firstgid + count - 1: with firstgid 5 and 3 tiles,
        // 5 to 7 pass and 8 is refused.
        if (g != 0 && (g < m.firstgid || g - m.firstgid >= uint32_t(count)))
            refuse(map_path, 0, cell() + " holds tile " + std::to_string(g) + ", which the tileset does not have");
        // 0 stays empty; other gids are renumbered from 1 whatever firstgid was, so gid 5 above
        // gives 1, which level_export reads as the first tile.
        out.push_back(static_cast<uint8_t>(g == 0 ? 0 : g - m.firstgid + 1));
    }

    // Colours: a pixel of the transparent colour (or clear) is colour 0; an indexed picture keeps its own
    // index where that entry is the palette's; any other colour is the palette's first entry of it.
    std::array<std::array<uint8_t, 3>, 256> pal{};
    // The palette is widened from six to eight bits as level_export does, so colours it wrote into
    // tiles.png compare equal here.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) {
            const uint8_t v = rgb6[std::size_t(i) * 3 + k] & 63;
            pal[std::size_t(i)][std::size_t(k)] = static_cast<uint8_t>((v << 2) | (v >> 4));
        }
    for (int t = 0; t < count; ++t) {
        word(tile);
        word(tile);
        // Tile t's corner in the picture: with 4 columns, tile 5 starts at (16, 16).
        const int ox = (t % columns) * tile, oy = (t / columns) * tile;
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x) {
                const std::size_t at = std::size_t(oy + y) * pic.w + ox + x;
                const uint8_t* p = &pic.px[at * 4];
                // Order matters: a fully clear pixel is 0; an indexed picture keeps its index when
                // the game palette holds this colour there, even if it equals trans or occurs
                // earlier; next the trans colour gives 0; then partial alpha is refused; last
                // comes the first palette entry of this colour.
                int value = -1;
                if (p[3] == 0) value = 0;
                else if (!pic.index.empty() && std::equal(p, p + 3, pal[std::size_t(pic.index[at])].begin())) value = pic.index[at];
                else if (m.has_trans && std::equal(p, p + 3, m.trans.begin())) value = 0;
                else if (p[3] != 255)
                    refuse(pic_path, 0, "tile " + std::to_string(t) + " pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                            ") is half transparent: the game's colours are whole");
                else
                    for (int i = 0; i < 256 && value < 0; ++i)
                        if (std::equal(p, p + 3, pal[std::size_t(i)].begin())) value = i;
                // Only an opaque colour found in no palette entry gets here.
                if (value < 0)
                    refuse(pic_path, 0, "tile " + std::to_string(t) + " pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                            "): the colour " + hex(p) + " is not in the game's palette");
                out.push_back(static_cast<uint8_t>(value));
            }
    }
    return out;
}

}  // namespace tiled
