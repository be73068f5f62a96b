/*
 * Reads a level file in the binary map layout, copies its cells into the game's map, runs the
 * level check and prints its findings one line each, then optionally draws the whole level as a
 * PNG. The map must be filled before level_check::check() runs, because the check plays through
 * the game's state. The last printed line is "fair" or "not fair", and the return value matches
 * the header's exit codes.
 */
#include "level/check_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/state.h"
#include "kit/tool_common.h"
#include "level/level_check.h"
#include "platform/files.h"
#include "platform/png.h"

namespace art {

namespace {

// RECORD is one tile record in the file: two 16-bit words (width, height) and 256 pixel bytes, 260
// bytes in all.
constexpr int COLUMNS = 100, ROWS = 50, TILE = 16, RECORD = TILE * TILE + 4;

struct LevelFile {
    std::vector<uint8_t> cells;
    std::vector<std::vector<uint8_t>> tiles;  // 16 x 16 pixels each
};

// The level as the game's own tools write it: 16 x 16 tiles, 100 x 50 cells, then whole tile records.
bool read_level_file(const std::string& path, LevelFile& level, std::string& error) {
    std::string b;
    if (!platform::read_whole_file(path, b)) {
        error = "cannot read " + path;
        return false;
    }
    // Little-endian 16-bit read with no bounds check, so every caller tests the size of b first.
    auto word = [&](std::size_t at) { return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8; };
    if (b.size() < 8 || word(0) != TILE || word(2) != TILE || word(4) != COLUMNS || word(6) != ROWS) {
        error = path + ": not a level of 100 x 50 cells of 16 x 16 tiles";
        return false;
    }
    const std::size_t cells = std::size_t(COLUMNS) * ROWS;
    // Past the 8-byte header and the 5000 cell bytes, the rest must split into whole 260-byte
    // records: 8 + 5000 + 2 * 260 = 5528 bytes hold two tiles, 5529 is refused. A level with no
    // tiles at all passes.
    if (b.size() < 8 + cells || (b.size() - 8 - cells) % RECORD != 0) {
        error = path + ": damaged level (the cells or the last tile are cut short)";
        return false;
    }
    level.cells.assign(b.begin() + 8, b.begin() + std::ptrdiff_t(8 + cells));
    for (std::size_t at = 8 + cells; at < b.size(); at += RECORD) {
        if (word(at) != TILE || word(at + 2) != TILE) {
            error = path + ": damaged level (a tile is not 16 x 16)";
            return false;
        }
        // Keeps only the 256 pixel bytes of the record, after its 4-byte size header.
        level.tiles.emplace_back(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + RECORD));
    }
    return true;
}

// The palette beside the level when there is one, else the game's.
Palette palette_beside(const std::string& gmp) {
    const std::size_t slash = gmp.find_last_of("/\\");
    // The directory keeps its trailing separator so the palette name can be appended; with no
    // separator the palette is looked up relative to the working folder.
    const std::string dir = slash == std::string::npos ? "" : gmp.substr(0, slash + 1);
    std::string b;
    Palette pal = game_palette();
    // The file counts only when it is exactly 768 bytes; an unreadable or other-sized file
    // silently leaves the game's palette.
    if (platform::read_whole_file(dir + "zmarlo.pal", b) && b.size() == pal.size())
        std::copy(b.begin(), b.end(), pal.begin());
    return pal;
}

// The palette entry nearest a colour (6-bit components).
uint8_t nearest(const Palette& pal, int r, int g, int b) {
    int best = 0, best_d = 1 << 30;
    // The search starts at 1, so entry 0 is never chosen; on equal distances the lower index wins
    // because the test is strict.
    for (int i = 1; i < 256; ++i) {
        const int dr = pal[std::size_t(i) * 3] - r, dg = pal[std::size_t(i) * 3 + 1] - g,
                  db = pal[std::size_t(i) * 3 + 2] - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best_d) best = i, best_d = d;
    }
    return static_cast<uint8_t>(best);
}

// The whole level, 1600 x 800, each tile at its cell (colour 0 shows black, as the export draws it), with a
// frame around each unreachable ledge: the floor under it and the room he would stand in.
bool write_picture(const std::string& path, const LevelFile& level, const level_check::Findings& f,
                   const Palette& pal) {
    Canvas c(COLUMNS * TILE, ROWS * TILE);
    for (int r = 0; r < ROWS; ++r)
        for (int col = 0; col < COLUMNS; ++col) {
            const std::size_t v = level.cells[std::size_t(r) * COLUMNS + col];
            // Cell value v draws tile v-1; 0 is empty, and a value past the last loaded tile is
            // skipped too, leaving black.
            if (v == 0 || v > level.tiles.size()) continue;
            const std::vector<uint8_t>& t = level.tiles[v - 1];
            for (int y = 0; y < TILE; ++y)
                for (int x = 0; x < TILE; ++x)
                    if (t[std::size_t(y) * TILE + x]) c.set(col * TILE + x, r * TILE + y, t[std::size_t(y) * TILE + x]);
        }
    // The frame colour is the entry nearest full red plus full blue in 6-bit terms.
    const uint8_t mark = nearest(pal, 63, 0, 63);
    for (std::size_t i = 0; i < f.ledges.size(); ++i) {
        if (f.reachable[i]) continue;
        const level_check::Ledge& L = f.ledges[i];
        // Worked example: a ledge at vy 160 with x 32 to 47 is framed from (30, 158) to (58, 193);
        // frame_rect clips any part that falls off the canvas.
        const int x1 = L.from - 2, x2 = L.to + 9 + 2, y1 = L.vy - 2, y2 = L.vy + 2 * TILE + 1;
        c.frame_rect(x1, y1, x2, y2, mark);
        // The second, inner frame makes the border two pixels thick.
        c.frame_rect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, mark);
    }
    std::vector<uint8_t> rgba(c.px.size() * 4);
    platform::indexed_to_rgba(c.px.data(), c.px.size(), pal.data(), rgba.data(), -1);
    if (!platform::write_png(path, c.w, c.h, rgba.data())) {
        std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int check_level_command(const std::string& gmp, const std::string& picture) {
    LevelFile level;
    std::string error;
    if (!read_level_file(gmp, level, error)) {
        std::fprintf(stderr, "zmarlo-assets: %s\n", error.c_str());
        return 2;
    }
    // Copies the 5000 cell bytes straight over the map, row after row, so its rows must lie
    // contiguously, 100 bytes each.
    std::memcpy(&game::MAP[0][0], level.cells.data(), level.cells.size());
    const level_check::Findings f = level_check::check();
    const int n = static_cast<int>(f.ledges.size());

    std::printf("%s: %d ledges\n", gmp.c_str(), n);
    std::vector<std::string> problems;
    // With no starting ledge the reachability and the jump timing are not reported, only this one
    // problem.
    if (f.start == level_check::NO_LEDGE) {
        problems.push_back("Dude's start has no ground under it: he falls and never comes to rest");
    } else {
        std::printf("Dude's start stands on ground: %s\n", f.name(f.start).c_str());
        std::printf("%d of %d ledges reachable from the start\n", n - f.unreachable(), n);
        for (int i = 0; i < n; ++i)
            if (!f.reachable[std::size_t(i)]) problems.push_back("unreachable from the start: " + f.name(i));
        // exact_jumps holds only jumps between two ledges of one floor row, as the check collects
        // them.
        for (const auto& [from, to] : f.exact_jumps)
            problems.push_back("the jump from " + f.name(from) + " to " + f.name(to) +
                               " lands only when Up comes on one or two exact frames");
    }
    for (const std::string& p : problems) std::printf("%s\n", p.c_str());
    if (!picture.empty()) {
        // A failed picture write returns 2 after the findings were printed, without the closing
        // fair or not fair line.
        if (!write_picture(picture, level, f, palette_beside(gmp))) return 2;
        std::printf("the level drawn in %s%s\n", picture.c_str(),
                    f.unreachable() > 0 ? ", the unreachable ledges framed" : "");
    }
    std::printf("%s\n", problems.empty() ? "fair" : "not fair");
    return problems.empty() ? 0 : 1;
}

}  // namespace art
