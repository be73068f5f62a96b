// `build`: every game file drawn from the recipes and assets/, written into one folder; `banner`: the pause
// banner as bytes for the game's source.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "animation/intro.h"
#include "kit/tool_common.h"

namespace art {

namespace {

// Concatenates each image's record with nothing before or after them; returns false if the file
// cannot be written.
bool write_bank(const std::string& path, const std::vector<Canvas>& images) {
    std::vector<uint8_t> out;
    for (const Canvas& c : images) append_image(out, c);
    return write_bytes(path, out);
}

// The map file: header, the 5000 cells, then the tile records.
std::vector<uint8_t> encode_map(const std::vector<uint8_t>& cells, const std::vector<Canvas>& tiles) {
    std::vector<uint8_t> out;
    // Tile width and height, then a 100 x 50 grid; the exporter multiplies the last two words to
    // get the 5000 cells.
    put_word(out, 16);
    put_word(out, 16);
    put_word(out, 100);
    put_word(out, 50);
    out.insert(out.end(), cells.begin(), cells.end());
    // Tile records follow in order: cell value n draws tile record n - 1, and 0 is empty.
    for (const Canvas& t : tiles) append_image(out, t);
    return out;
}

// Our own mods, from assets/mods/NAME: each a folder of only the files it changes (its level, drawn with the
// game's tiles) and its mod.conf, into DIR/mods/NAME.
bool build_mods(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // No mods folder is not an error; a listing error ends the loop early.
    if (!fs::is_directory("assets/mods", ec)) return true;
    std::vector<fs::path> mods;
    for (const auto& e : fs::directory_iterator("assets/mods", ec))
        if (e.is_directory()) mods.push_back(e.path());
    // Sorted so the mods are built and checked in the same order on every run.
    std::sort(mods.begin(), mods.end());
    for (const fs::path& src : mods) {
        const std::string name = src.filename().string();
        const auto plain = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
        // Letters and digits only, so a name cannot hold a separator or dots and stays inside
        // DIR/mods.
        if (name.empty() || !std::all_of(name.begin(), name.end(), plain)) {
            std::fprintf(stderr, "zmarlo-assets: %s: a mod's name is one word of small letters and digits\n",
                         src.string().c_str());
            return false;
        }
        const std::string out = dir + "/mods/" + name + "/";
        // A failure here is not reported; it shows up as a failed write_bytes below.
        fs::create_directories(out, ec);
        if (fs::exists(src / "level.txt")) {
            std::string error;
            const std::vector<uint8_t> cells = read_level((src / "level.txt").string(), error);
            if (cells.empty()) {
                std::fprintf(stderr, "zmarlo-assets: %s\n", error.c_str());
                return false;
            }
            if (!write_bytes(out + "zmarlo.gmp", encode_map(cells, draw_tiles()))) return false;
        }
        if (fs::exists(src / "mod.conf")) {
            std::ifstream f(src / "mod.conf", std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            // `!f` catches a mod.conf that could not be opened.
            if (!f || !write_bytes(out + "mod.conf", std::vector<uint8_t>(text.begin(), text.end()))) return false;
        }
    }
    return true;
}

}  // namespace

int build_all(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The error code is ignored; this check covers both a failed creation and a path that is a
    // file.
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "zmarlo-assets: cannot make the folder %s\n", dir.c_str());
        return 1;
    }
    const std::string d = dir + "/";
    std::string error;
    // The level is read first, so a bad level stops the build before any file is written.
    const std::vector<uint8_t> cells = read_level("assets/level.txt", error);
    if (cells.empty()) {
        std::fprintf(stderr, "zmarlo-assets: %s\n", error.c_str());
        return 1;
    }
    const Palette& pal = game_palette();
    // The && chain stops at the first failure; files written before it stay in the folder, and the
    // mods come last.
    bool ok = write_bank(d + "drols.vsp", draw_player()) && write_bank(d + "girls.vsp", draw_girls()) &&
              write_bank(d + "nakes.vsp", draw_nakes()) && write_bank(d + "simmers.vsp", draw_simmers()) &&
              write_bank(d + "zmmisc.vsp", draw_misc()) && write_bank(d + "dr2.vsp", draw_digits()) &&
              write_bytes(d + "zmarlo.gmp", encode_map(cells, draw_tiles())) &&
              write_bytes(d + "zmarlo.pal", std::vector<uint8_t>(pal.begin(), pal.end())) &&
              write_bytes(d + "zmrlo.pcx", encode_pcx(draw_title(), pal)) &&
              write_bytes(d + "fire.pcx", encode_pcx(draw_fire(), pal)) &&
              write_bytes(d + "dash.pcx", encode_pcx(draw_dash(), pal)) && build_mods(dir);
    if (!ok) return 1;
    // the intro animation takes its palette from the title picture written above
    try {
        build_intro_and_sounds(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zmarlo-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}

int write_banner_inc(const std::string& path) {
    std::vector<uint8_t> bytes;
    append_image(bytes, draw_banner());
    std::string text;
    // Decimal bytes, 24 to a line, with no comma after the last one. For example, 50 bytes give
    // lines of 24, 24 and 2.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += std::to_string(bytes[i]);
        if (i + 1 < bytes.size()) text += (i % 24 == 23) ? ",\n" : ",";
    }
    text += "\n";
    return write_bytes(path, std::vector<uint8_t>(text.begin(), text.end())) ? 0 : 1;
}

}  // namespace art
