// `zmarlo-assets level check`: its verdict on each level we ship and on small levels made unfair on purpose,
// and the picture that frames what Dude cannot reach.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Exit code of one tool run, and everything it printed on standard output and standard error
// together.
struct CheckRun {
    int code;
    std::string out;
};

// Runs the asset tool through the shell and puts args after "level check" exactly as given, so
// each caller quotes its own paths. Both streams go to out.txt in dir, which each run overwrites,
// and the file is read back whole.
CheckRun check(const std::string& args, const zm_test::TempDir& dir) {
    const std::string out = dir / "out.txt";
    const std::string cmd = "'" + std::string(ZM_ASSETS_EXE) + "' level check " + args + " >'" + out + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream f(out);
    std::ostringstream s;
    s << f.rdbuf();
    // A run that did not end by exiting, such as one killed by a signal, reports -1, which no case
    // expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
}

// A level file: 100 x 50 cells, each floor run a row and a column span of stone (value 1), one tile.
struct Floor {
    // One run of stone: a row and an inclusive span of columns, so {4, 1, 20} covers 20 cells.
    int row, from, to;
};
// Builds an eight-byte header whose bytes 4 and 6 hold 100 and 50, then the 5000 cells row by row,
// then one tile of four bytes and 256 bytes of 20. The whole file is 8 + 5000 + 4 + 256 = 5268
// bytes.
std::vector<uint8_t> level(std::initializer_list<Floor> floors) {
    std::vector<uint8_t> b = {16, 0, 16, 0, 100, 0, 50, 0};
    std::vector<uint8_t> cells(5000, 0);
    for (const Floor& f : floors)
        for (int c = f.from; c <= f.to; ++c) cells[std::size_t(f.row) * 100 + c] = 1;
    b.insert(b.end(), cells.begin(), cells.end());
    for (uint8_t v : {16, 0, 16, 0}) b.push_back(v);
    b.insert(b.end(), 256, 20);
    return b;
}

// Returns the game's level, plus the level of each mod directory that has one, in whatever order
// the file system lists them.
std::vector<std::string> shipped_levels() {
    std::vector<std::string> files = {std::string(ZM_DATA_DIR) + "/zmarlo.gmp"};
    const fs::path mods = fs::path(ZM_DATA_DIR) / "mods";
    if (fs::is_directory(mods))
        for (const auto& m : fs::directory_iterator(mods))
            if (fs::exists(m.path() / "zmarlo.gmp")) files.push_back((m.path() / "zmarlo.gmp").string());
    return files;
}

TEST(LevelCheck, VerdictsOnOurLevelsAndOnUnfairOnes) {
    zm_test::TempDir dir;
    struct Case {
        std::string name, file;
        int code;
        std::vector<std::string> says;
    };
    std::vector<Case> cases;
    // Every shipped level must exit 0 and say it is fair.
    for (const std::string& f : shipped_levels()) cases.push_back({f, f, 0, {"Dude's start stands on ground", "fair"}});
    const std::vector<uint8_t> one_floor = level({{4, 1, 20}});
    cases.push_back({"one floor under the start", dir.write("one.gmp", one_floor), 0,
                     {"1 ledges", "stands on ground: floor row 4", "1 of 1 ledges reachable", "fair"}});
    // Adds a ledge on row 1, columns 60 to 70, above the floor on row 4. The tool must call it out
    // of reach and exit 1, naming its row and an x range.
    cases.push_back({"a ledge out of reach above", dir.write("high.gmp", level({{4, 1, 20}, {1, 60, 70}})), 1,
                     {"1 of 2 ledges reachable", "unreachable from the start: floor row 1, x 951-1135", "not fair"}});
    // The only floor is far from the start, so nothing stands under Dude.
    cases.push_back({"a start in the air", dir.write("air.gmp", level({{30, 50, 60}})), 1,
                     {"start has no ground under it", "not fair"}});
    std::vector<uint8_t> cut = one_floor;
    // Keeps the header and 4000 of the 5000 cells, so the tool must exit 2 on a short file.
    cut.resize(8 + 4000);
    cases.push_back({"cells cut short", dir.write("cut.gmp", cut), 2, {"damaged level"}});
    std::vector<uint8_t> wide = one_floor;
    // Byte 4 held 100, the column count; 120 no longer matches the level's 100 x 50.
    wide[4] = 120;
    cases.push_back({"120 columns", dir.write("wide.gmp", wide), 2, {"not a level of 100 x 50"}});
    // This file is never written, so it does not exist.
    cases.push_back({"no such file", dir / "missing.gmp", 2, {"cannot read"}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckRun r = check("'" + c.file + "'", dir);
        EXPECT_EQ(r.code, c.code) << r.out;
        for (const std::string& s : c.says) EXPECT_NE(r.out.find(s), std::string::npos) << "no \"" << s << "\" in\n" << r.out;
    }
}

// The picture: the whole level, and a frame in one colour around the ledge out of reach, nowhere else.
TEST(LevelCheck, PictureFramesTheUnreachableLedge) {
    // The comparison needs ImageMagick's convert to turn each PNG into raw pixels.
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
    zm_test::TempDir dir;
    // A second path asks for a picture, and the exit codes stay 1 and 0. The two levels differ
    // only by the unreachable ledge, so their pictures may differ only at that ledge and its
    // frame.
    ASSERT_EQ(check("'" + dir.write("high.gmp", level({{4, 1, 20}, {1, 60, 70}})) + "' '" + (dir / "high.png") + "'", dir).code, 1);
    ASSERT_EQ(check("'" + dir.write("low.gmp", level({{4, 1, 20}})) + "' '" + (dir / "low.png") + "'", dir).code, 0);
    // Converts to an 8-bit PPM and reads its text header. The single get() takes the one
    // whitespace byte between the maximum value and the pixel bytes.
    auto pixels = [&](const std::string& png) {
        const std::string ppm = dir / (png + ".ppm");
        EXPECT_EQ(std::system(("convert '" + (dir / png) + "' -depth 8 '" + ppm + "'").c_str()), 0);
        std::ifstream f(ppm, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        f >> magic >> w >> h >> max;
        f.get();
        // The picture is 100 x 50 cells of 16 pixels: 1600 x 800.
        EXPECT_EQ(w, 1600);
        EXPECT_EQ(h, 800);
        std::vector<unsigned char> px(std::size_t(w) * h * 3);
        f.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
        return px;
    };
    const auto high = pixels("high.png"), low = pixels("low.png");
    std::size_t differ = 0, inside = 0;
    // Three bytes per pixel; a pixel with any differing channel is counted once.
    for (std::size_t i = 0; i < high.size(); i += 3)
        if (high[i] != low[i] || high[i + 1] != low[i + 1] || high[i + 2] != low[i + 2]) {
            ++differ;
            // The pixel index i / 3 splits into a column and a row of the 1600-wide picture.
            const int x = int(i / 3 % 1600), y = int(i / 3 / 1600);
            // the ledge's tiles (row 1, columns 60 to 70) and the frame around the room above them
            if (x >= 940 && x <= 1150 && y <= 40) ++inside;
        }
    // Columns 60 to 70 are 11 tiles of 256 pixels, 2816 in all. A difference no larger than that
    // would mean the frame is missing.
    EXPECT_GT(differ, 11u * 256);  // more than the ledge's own tiles: the frame too
    // The box x 940 to 1150, y 0 to 40 holds the ledge's pixels (y 16 to 31) with room for the
    // frame; any pixel that differs outside it fails.
    EXPECT_EQ(inside, differ) << "the pictures differ away from the unreachable ledge";
}

}  // namespace
