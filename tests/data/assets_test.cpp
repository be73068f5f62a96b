// The built game data: every file loads through the game's own loaders, the sprites stand where the
// game's arithmetic puts them, the level keeps its rules, builds repeat byte for byte, and the tool's export
// reads what it wrote and refuses damaged files with one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/state.h"
#include "imaging/imaging.h"
#include "platform/platform.h"
#include "platform/png.h"
#include "vgakern/vgakern.h"

namespace {

namespace fs = std::filesystem;

// Both paths come from build definitions: DATA is the built game-data folder every test reads,
// TOOL is the assets executable run through the shell.
const std::string DATA = ZM_DATA_DIR;
const std::string TOOL = ZM_ASSETS_EXE;

std::string data(const std::string& name) { return DATA + "/" + name; }

// Reads the whole file as raw bytes; a missing or unreadable file yields an empty string rather
// than an error.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Truncates first, so a file written by an earlier case never leaves trailing bytes behind.
void spill(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

struct ToolRun {
    int code;
    std::string err;
};

// Runs the tool from the source folder (where `build` finds assets/).
ToolRun tool(const std::string& args, const fs::path& scratch) {
    // The tool's stderr goes to stderr.txt inside the caller's scratch folder; the build test
    // later skips that name when it lists the files it built.
    const std::string err = (scratch / "stderr.txt").string();
    // Only the folder paths are quoted here, so callers quote their own paths inside args. Stdout
    // is thrown away, and the tool runs after a cd because build looks for assets/ relative to the
    // current folder.
    const std::string cmd = "cd '" + std::string(ZM_SOURCE_DIR) + "' && '" + TOOL + "' " + args + " >/dev/null 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    // A run that ended without a normal exit is reported as -1. Otherwise the exit code comes back
    // with the whole stderr text.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(err)};
}

fs::path scratch_dir(const std::string& name) {
    // The process id keeps separate test runs from sharing a folder; leftovers from an earlier run
    // under the same name are removed before the folder is recreated.
    const fs::path p = fs::temp_directory_path() / ("zmarlo_assets_test_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Counts newline characters, so one complete message line counts 1 and empty stderr counts 0.
int lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

template <std::size_t N>
int16_t load_bank(const std::string& file, std::array<vgakern::PIMAGE, N>& bank) {
    // Clears every slot first, so slots the file does not fill cannot keep images from an earlier
    // load; the loader's return code is passed through.
    for (auto& p : bank) p.reset();
    return vgakern::LOADVSP(data(file), bank);
}

int lowest_row(const vgakern::IMAGE& im) {
    // Scans from the bottom row up and returns the first row holding any non-zero pixel, or -1 for
    // a fully transparent image, which no test's feet_row would accept.
    for (int y = im.height() - 1; y >= 0; --y)
        for (int x = 0; x < im.width(); ++x)
            if (im.pixels()[y * im.width() + x]) return y;
    return -1;
}

double centre_x(const vgakern::IMAGE& im) {
    // Mean column of all non-zero pixels: a 4-column image with pixels only in columns 1 and 3
    // gives (1 + 3) / 2 = 2. A blank image gives -1, below every body_lo.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (im.pixels()[y * im.width() + x]) {
                sum += x;
                ++n;
            }
    return n ? sum / n : -1;
}

// ----- sprite banks -------------------------------------------------------------------------------------

TEST(AssetsBanks, EveryBankLoadsWholeAndFitsItsCapacity) {
    // Each file is first loaded into one 117-slot scratch array, the largest count listed, and
    // VSPCNT after the load must equal the expected image count.
    struct Case {
        const char* file;
        unsigned count;
    };
    // the counts the game's frame arithmetic needs; each within its bank's array
    std::array<vgakern::PIMAGE, 117> big;
    for (const Case& c : {Case{"drols.vsp", 48}, Case{"girls.vsp", 32}, Case{"nakes.vsp", 117},
                          Case{"simmers.vsp", 16}, Case{"zmmisc.vsp", 18}, Case{"dr2.vsp", 10}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(vgakern::LOADVSP(data(c.file), big), 0);
        EXPECT_EQ(vgakern::VSPCNT, c.count);
    }
    // Then each file goes into the game's own bank array, whose size the template takes from the
    // bank, so a file holding more images than its bank would show up here.
    EXPECT_EQ(load_bank("drols.vsp", game::DROLS), 0);
    EXPECT_EQ(load_bank("girls.vsp", game::GIRLS), 0);
    EXPECT_EQ(load_bank("nakes.vsp", game::NAKES), 0);
    EXPECT_EQ(load_bank("simmers.vsp", game::SIMMERS), 0);
    EXPECT_EQ(load_bank("zmmisc.vsp", game::ZMMISC), 0);
    EXPECT_EQ(load_bank("dr2.vsp", game::NUMMO), 0);
}

TEST(AssetsBanks, SpritesStandOnTheirFloorOverTheirHitBoxes) {
    // ASSERT rather than EXPECT: the checks below dereference bank slots, which would be empty if
    // a load failed.
    ASSERT_EQ(load_bank("drols.vsp", game::DROLS), 0);
    ASSERT_EQ(load_bank("girls.vsp", game::GIRLS), 0);
    ASSERT_EQ(load_bank("nakes.vsp", game::NAKES), 0);
    ASSERT_EQ(load_bank("simmers.vsp", game::SIMMERS), 0);
    ASSERT_EQ(load_bank("zmmisc.vsp", game::ZMMISC), 0);
    struct Case {
        const char* what;
        const vgakern::PIMAGE* bank;
        int first, last;
        int feet_row;            // the last row of the feet: one above the floor line
        double body_lo, body_hi; // where the body's weight must be, in image columns
    };
    // Each row gives an inclusive image range, the row the lowest opaque pixel must sit on, and
    // the inclusive column range for the pixel mean; player appearing checks only image 1 of the
    // misc bank.
    const Case cases[] = {
        {"player turn and walk", game::DROLS.data(), 0, 47, 30, 9, 18},
        {"girls", game::GIRLS.data(), 0, 31, 31, 4, 16},
        {"nakes walk and turn", game::NAKES.data(), 0, 47, 27, 4, 16},
        {"simmers", game::SIMMERS.data(), 0, 15, 22, 4, 16},
        {"player appearing", game::ZMMISC.data(), 1, 1, 22, 9, 18},
    };
    for (const Case& c : cases)
        for (int i = c.first; i <= c.last; ++i) {
            SCOPED_TRACE(std::string(c.what) + " image " + std::to_string(i));
            const vgakern::IMAGE& im = *c.bank[i];
            EXPECT_EQ(lowest_row(im), c.feet_row);
            const double cx = centre_x(im);
            EXPECT_GE(cx, c.body_lo);
            EXPECT_LE(cx, c.body_hi);
        }
    // Drawn at the right edge of the view the nakes' pictures must stay inside the page row.
    for (int i = 0; i < 117; ++i) EXPECT_LE(game::NAKES[i]->width() + 293, 320) << "nake image " << i;
    // The shot's hit point is its top row.
    const vgakern::IMAGE& shot = *game::ZMMISC[17];
    // Only row 0 is scanned: pixels() is row-major, so the first width() bytes are the top row.
    bool top = false;
    for (int x = 0; x < shot.width(); ++x) top |= shot.pixels()[x] != 0;
    EXPECT_TRUE(top);
}

TEST(AssetsBanks, ScoreDigitsAreOpaqueAndFitTheirPlaces) {
    ASSERT_EQ(load_bank("dr2.vsp", game::NUMMO), 0);
    // Each of the ten digit images must keep every pixel non-zero, so a digit drawn over an older
    // one leaves none of it showing.
    for (int d = 0; d < 10; ++d) {
        const vgakern::IMAGE& im = *game::NUMMO[d];
        SCOPED_TRACE(d);
        EXPECT_LE(im.width(), 21);
        EXPECT_LE(158 + im.height(), 200);
        bool opaque = true;
        for (std::size_t i = 0; i < im.pixel_bytes(); ++i) opaque &= im.pixels()[i] != 0;
        EXPECT_TRUE(opaque);
    }
}

// ----- palette and pictures -----------------------------------------------------------------------------

double luma(const vgakern::RGBTYPE& c) { return 0.3 * c.RED + 0.59 * c.GREEN + 0.11 * c.BLUE; }

TEST(AssetsPalette, HoldsTheGamesColourRoles) {
    // 768 bytes is 256 entries of three bytes with no header.
    EXPECT_EQ(fs::file_size(data("zmarlo.pal")), 768u);
    vgakern::RGBLIST pal{};
    ASSERT_EQ(vgakern::LOADCOLORS(data("zmarlo.pal"), pal, 255), 0);
    EXPECT_EQ(luma(pal[0]), 0);
    // Every channel must fit in 6 bits; a value of 64 or more would mean 8-bit colours were
    // stored.
    for (const auto& c : pal) EXPECT_TRUE(c.RED < 64 && c.GREEN < 64 && c.BLUE < 64);
    // The loop compares entry i with i + 1, so all sixteen entries 176 to 191 must fall strictly
    // in brightness; 191 itself must still be above black.
    for (int i = 176; i < 191; ++i) EXPECT_GT(luma(pal[i]), luma(pal[i + 1])) << "strobe entry " << i;
    EXPECT_GT(luma(pal[191]), 0);
    // radar dots and the full bars stand out from black and from their empty colours
    for (int i : {192, 99, 163, 251}) EXPECT_GT(luma(pal[i]), 25) << "radar dot " << i;
    // Each pair is (empty colour, full colour); the full one must be brighter by more than 10.
    for (auto [empty, full] : {std::pair{186, 80}, std::pair{233, 239}, std::pair{222, 208}})
        EXPECT_GT(luma(pal[full]), luma(pal[empty]) + 10) << "bar " << full;
}

TEST(AssetsPictures, LoadThroughTheGamesLoaderAndCarryTheirPalettes) {
    // The test points SCN at its own buffers and puts back the saved pointer before any EXPECT, so
    // later tests keep the page they had.
    std::vector<uint8_t> page(vgakern::page_size);
    uint8_t* const before = vgakern::SCN;
    vgakern::RGBLIST game_pal{};
    ASSERT_EQ(vgakern::LOADCOLORS(data("zmarlo.pal"), game_pal, 256), 0);
    std::vector<uint8_t> dash;
    for (const char* name : {"zmrlo.pcx", "fire.pcx", "dash.pcx"}) {
        SCOPED_TRACE(name);
        // loaded over two different pages, the picture covers every byte of both alike
        std::vector<uint8_t> other(vgakern::page_size, 0xFF);
        std::fill(page.begin(), page.end(), 0);
        vgakern::SCN = other.data();
        EXPECT_EQ(imaging::LOADPCX(data(name)), 0);
        vgakern::SCN = page.data();
        EXPECT_EQ(imaging::LOADPCX(data(name)), 0);
        vgakern::SCN = before;
        EXPECT_TRUE(page == other);
        // The title picture is left out of the palette comparison; only fire and dash must carry
        // the game palette, entries 0 to 254.
        if (std::string(name) != "zmrlo.pcx")
            for (int i = 0; i < 255; ++i) {
                EXPECT_EQ(imaging::RGB256[i].RED, game_pal[i].RED) << i;
                EXPECT_EQ(imaging::RGB256[i].GREEN, game_pal[i].GREEN) << i;
                EXPECT_EQ(imaging::RGB256[i].BLUE, game_pal[i].BLUE) << i;
            }
        if (std::string(name) == "dash.pcx") dash = page;
    }
    // Rows are 320 bytes apart in the page.
    auto px = [&](int x, int y) { return dash[y * 320 + x]; };
    for (int x = 14; x <= 299; ++x) EXPECT_EQ(px(x, 14), 0) << "strobe groove at " << x;
    for (int y = 155; y <= 178; ++y)
        for (int x = 14; x <= 63; ++x) ASSERT_EQ(px(x, y), 0) << "radar box at " << x << "," << y;
}

TEST(AssetsPictures, ImageMagickReadsThePicturesWeMeant) {
    // Skipped when no convert command is on the PATH.
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
    const fs::path dir = scratch_dir("magick");
    uint8_t* const before = vgakern::SCN;
    for (const char* name : {"zmrlo.pcx", "fire.pcx", "dash.pcx"}) {
        SCOPED_TRACE(name);
        const std::string ppm = (dir / "x.ppm").string();
        ASSERT_EQ(std::system(("convert '" + data(name) + "' -depth 8 '" + ppm + "'").c_str()), 0);
        const std::string bytes = slurp(ppm);
        // A binary PPM of 320 by 200 with 8-bit channels; its body must then be exactly 64000
        // pixels of three bytes.
        const std::string head = "P6\n320 200\n255\n";
        ASSERT_EQ(bytes.substr(0, head.size()), head);
        ASSERT_EQ(bytes.size(), head.size() + 64000u * 3);
        std::vector<uint8_t> page(vgakern::page_size);
        vgakern::SCN = page.data();
        ASSERT_EQ(imaging::LOADPCX(data(name)), 0);
        vgakern::SCN = before;
        int wrong = 0;
        for (std::size_t i = 0; i < 64000; ++i) {
            const auto& c = imaging::RGB256[page[i]];
            // The game's 6-bit colours are widened with the platform's own expand6, so a match
            // means ImageMagick decoded the same indices and the same palette as the game loader.
            const uint8_t want[3] = {platform::expand6(c.RED), platform::expand6(c.GREEN), platform::expand6(c.BLUE)};
            for (int k = 0; k < 3; ++k) wrong += uint8_t(bytes[head.size() + i * 3 + k]) != want[k];
        }
        EXPECT_EQ(wrong, 0);
    }
    fs::remove_all(dir);
}

// ----- the level ----------------------------------------------------------------------------------------

bool floor_cell(uint8_t v) { return v == 1 || v == 3 || v == 6 || v == 8; }
// Walkable cells are the floor values plus 5 and 10, the value the elevator checks below use for
// the shaft tops.
bool walk_cell(uint8_t v) { return floor_cell(v) || v == 5 || v == 10; }

TEST(AssetsLevel, KeepsTheLevelRules) {
    // LOADGMP reports failure by throwing; it fills GEO_COUNT, GPIC and MAP, which the checks
    // below read.
    ASSERT_NO_THROW(game::LOADGMP(data("zmarlo.gmp")));
    EXPECT_GE(game::GEO_COUNT, 10);
    EXPECT_LE(game::GEO_COUNT, 31);
    for (int i = 0; i < game::GEO_COUNT; ++i) {
        EXPECT_EQ(game::GPIC[i]->width(), 16);
        EXPECT_EQ(game::GPIC[i]->height(), 16);
    }
    const auto& M = game::MAP;
    // the start: the player (44, 55) falls onto a ledge of row 4 with room above for a first jump
    for (int c = 1; c <= 15; ++c) {
        EXPECT_TRUE(floor_cell(M[4][c])) << "start ledge at column " << c;
        // Rows 1 to 3 above the ledge must hold no floor cell across columns 1 to 15.
        for (int r = 1; r <= 3; ++r) EXPECT_FALSE(floor_cell(M[r][c])) << "row " << r << " column " << c;
    }
    // The loops treat the map as 50 rows of 100 columns; row 49 must be floor from edge to edge.
    for (int c = 0; c < 100; ++c) EXPECT_TRUE(floor_cell(M[49][c])) << "ground at column " << c;
    int spawn = 0;
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 100; ++c) {
            const uint8_t v = M[r][c];
            // Cell values may equal GEO_COUNT, not only stay below it.
            EXPECT_LE(v, game::GEO_COUNT) << "every cell draws: row " << r << " column " << c;
            if (v == 9) {
                // a shaft runs up to a pair of elevator tops
                int t = r;
                while (t > 0 && M[t][c] == 9) --t;
                EXPECT_EQ(M[t][c], 10) << "shaft at row " << r << " column " << c;
            }
            // Tops on row 49 are left out, since the row below does not exist.
            if (v == 10 && r < 49) {
                EXPECT_TRUE(M[r][c - 1] == 10 || M[r][c + 1] == 10) << "elevator top pair at " << r << "," << c;
                EXPECT_EQ(M[r + 1][c], 9) << "elevator top over its shaft at " << r << "," << c;
            }
            // Counts horizontally adjacent walkable pairs in rows 1 to 47; c < 99 keeps c + 1
            // inside the row.
            if (r >= 1 && r <= 47 && c < 99 && walk_cell(v) && walk_cell(M[r][c + 1])) ++spawn;
        }
    // nakes and girls are placed where a creature can stand (rows 1 to 47) and patrol
    EXPECT_GT(spawn, 300);
}

// ----- the tool -----------------------------------------------------------------------------------------

TEST(AssetsTool, BuildsAreByteForByteTheSame) {
    // Two separate folders, so the second build cannot reuse files from the first.
    const fs::path a = scratch_dir("build_a"), b = scratch_dir("build_b");
    ASSERT_EQ(tool("build '" + a.string() + "'", a).code, 0);
    ASSERT_EQ(tool("build '" + b.string() + "'", b).code, 0);
    ASSERT_EQ(tool("banner '" + (a / "banner.inc").string() + "'", a).code, 0);
    ASSERT_EQ(tool("banner '" + (b / "banner.inc").string() + "'", b).code, 0);
    // Paths relative to folder a, written with forward slashes, so the mod files compare as
    // mods/towers/... whatever the platform separator.
    std::set<std::string> names;  // every file, our mods' too, by its path in the folder
    for (const auto& e : fs::recursive_directory_iterator(a))
        if (e.is_regular_file() && e.path().filename() != "stderr.txt")
            names.insert(fs::relative(e.path(), a).generic_string());
    for (const char* want : {"drols.vsp", "girls.vsp", "nakes.vsp", "simmers.vsp", "zmmisc.vsp", "dr2.vsp",
                             "zmarlo.gmp", "zmarlo.pal", "zmrlo.pcx", "fire.pcx", "dash.pcx", "zmrlo.fls",
                             "ghit.voc", "expl.voc", "fried.voc", "ric1.voc", "banner.inc",
                             "mods/towers/zmarlo.gmp", "mods/towers/mod.conf"})
        EXPECT_TRUE(names.count(want)) << want;
    for (const std::string& n : names) {
        // Every file found in a must match b byte for byte. A file missing from b reads as empty
        // and fails unless the file itself is empty.
        EXPECT_TRUE(slurp((a / n).string()) == slurp((b / n).string())) << n << " differs between two builds";
        // and the build of the normal build folder is the same
        if (fs::exists(data(n))) {
            // Only files the build folder also holds are compared there; the scratch banner.inc,
            // for instance, may have no counterpart.
            EXPECT_TRUE(slurp((a / n).string()) == slurp(data(n))) << n << " differs from the build folder's";
        }
    }
    // a mod holds only what differs from the game's data
    EXPECT_NE(slurp((a / "mods/towers/zmarlo.gmp").string()), slurp((a / "zmarlo.gmp").string()));
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST(AssetsTool, BannerIsTheImageLayoutInBannerColours) {
    const fs::path dir = scratch_dir("banner");
    ASSERT_EQ(tool("banner '" + (dir / "b.inc").string() + "'", dir).code, 0);
    std::vector<int> v;
    std::string text = slurp((dir / "b.inc").string());
    // Commas and newlines become spaces so the stream reads the banner text as one list of
    // integers.
    for (char& c : text)
        if (c == ',' || c == '\n') c = ' ';
    std::istringstream in(text);
    for (int x; in >> x;) v.push_back(x);
    // Four leading values then the pixels: 5524 - 4 = 5520, which is 115 × 48, matching v[0] and
    // v[2].
    ASSERT_EQ(v.size(), 5524u);
    EXPECT_EQ(v[0], 115);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 48);
    EXPECT_EQ(v[3], 0);
    // Every pixel index must fall in the range 192 to 205.
    for (std::size_t i = 4; i < v.size(); ++i) ASSERT_TRUE(v[i] >= 192 && v[i] <= 205) << "pixel " << i - 4;
    fs::remove_all(dir);
}

TEST(AssetsTool, ExportsEveryKindOfGameFile) {
    const fs::path dir = scratch_dir("export");
    struct Case {
        const char* file;
        std::vector<const char*> made;
    };
    // Banks export one sheet plus one PNG per image, numbered with three digits from zero: 48
    // images end at drols-047 and 117 at nakes-116.
    const Case cases[] = {
        {"drols.vsp", {"drols.png", "drols-000.png", "drols-047.png"}},
        {"nakes.vsp", {"nakes.png", "nakes-116.png"}},
        {"zmarlo.gmp", {"zmarlo-map.png", "zmarlo-tiles.png"}},
        {"zmarlo.pal", {"zmarlo.png"}},
        {"fire.pcx", {"fire.png"}},
        {"zmrlo.pcx", {"zmrlo.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun r = tool("export '" + data(c.file) + "' '" + dir.string() + "'", dir);
        EXPECT_EQ(r.code, 0) << r.err;
        for (const char* m : c.made) EXPECT_TRUE(fs::exists(dir / m)) << m;
    }
    // a bank exported beside no palette but given one
    fs::copy_file(data("simmers.vsp"), dir / "lone.vsp");
    EXPECT_EQ(tool("export '" + (dir / "lone.vsp").string() + "' '" + dir.string() + "' --palette '" + data("zmarlo.pal") + "'", dir).code, 0);
    EXPECT_TRUE(fs::exists(dir / "lone-015.png"));
    fs::remove_all(dir);
}

TEST(AssetsTool, DamagedFilesFailWithOneLine) {
    const fs::path dir = scratch_dir("damaged");
    const std::string vsp = slurp(data("drols.vsp")), gmp = slurp(data("zmarlo.gmp")), pcx = slurp(data("fire.pcx"));
    std::string no_marker = pcx;
    // Clears the byte just before the final 768, where a PCX with a 256-colour palette keeps the
    // palette marker.
    no_marker[no_marker.size() - 769] = 0;
    const std::pair<const char*, std::string> cases[] = {
        {"cut.vsp", vsp.substr(0, vsp.size() - 5)},         // the last image cut short
        {"header.vsp", vsp.substr(0, 4 + 28 * 31 + 2)},      // ends inside a record header
        {"huge.vsp", std::string("\xff\xff\xff\xff", 4) + "abc"},
        {"cells.gmp", gmp.substr(0, 8 + 1000)},               // ends inside the cells
        {"tile.gmp", gmp.substr(0, gmp.size() - 7)},          // the last tile cut short
        {"short.gmp", gmp.substr(0, 5)},
        {"zero.gmp", std::string(8, '\0')},                   // tiles of no size
        {"garbage.pcx", std::string(2000, '\x5a')},
        {"short.pcx", pcx.substr(0, 300)},
        {"nomark.pcx", no_marker},
        {"two.pal", "\x01\x02"},
        {"what.xyz", "hello"},
    };
    // Each damaged file is exported with a palette given, so a failure cannot come from a missing
    // palette.
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        spill((dir / name).string(), bytes);
        const ToolRun r = tool("export '" + (dir / name).string() + "' '" + (dir / "out").string() + "' --palette '" +
                               data("zmarlo.pal") + "'",
                           dir);
        EXPECT_NE(r.code, 0);
        // A shell reports a child killed by a signal as 128 plus the signal number, so any code
        // below 128 came from the tool's own exit.
        EXPECT_LT(r.code, 128) << "no crash";
        // Exactly one newline on stderr: one message and no stack of follow-up lines.
        EXPECT_EQ(lines(r.err), 1) << r.err;
    }
    // A path that does not exist must fail too; no line count is checked for it.
    EXPECT_NE(tool("export '" + (dir / "missing.vsp").string() + "' '" + dir.string() + "'", dir).code, 0);
    fs::remove_all(dir);
}

// Records whose own header claims more than the record holds are shown as far as their bytes go, and a
// contact sheet too large to draw is refused in one line, never allocated.
TEST(AssetsTool, ExportKeepsToWhatTheRecordsHold) {
    const fs::path dir = scratch_dir("claims");
    // Writes a 16-bit value low byte first.
    auto word = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    // Four header words, then 100 × 50 = 5000 cells, all of value 1.
    std::string map = word(16) + word(16) + word(100) + word(50) + std::string(5000, '\x01');
    map += word(0x100) + word(0x100) + std::string(256, '\x07');  // claims 256 x 256 in a 16 x 16 record
    // A second tile claims 65535 by 65535 while holding the same 256 bytes.
    map += word(0xFFFF) + word(0xFFFF) + std::string(256, '\x07');
    spill((dir / "claims.gmp").string(), map);
    // Two records with no pixel bytes: 65535 × 0 and 0 × 65535 both hold nothing, so both are
    // complete.
    spill((dir / "empty.vsp").string(), word(0xFFFF) + word(0) + word(0) + word(0xFFFF));  // one wide, one tall
    // Two 65000-byte records, 1 by 65000 and 65000 by 1; each alone is small, but a sheet holding
    // both side by side would need about 65000 by 65000 pixels.
    spill((dir / "apart.vsp").string(),
          word(1) + word(65000) + std::string(65000, '\x09') + word(65000) + word(1) + std::string(65000, '\x09'));
    const std::string pal = " --palette '" + data("zmarlo.pal") + "'";
    for (const char* name : {"claims.gmp", "empty.vsp"}) {
        const ToolRun r = tool("export '" + (dir / name).string() + "' '" + (dir / "out").string() + "'" + pal, dir);
        // Both files must export with exit 0 despite headers that claim more than their records
        // hold.
        EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    }
    EXPECT_TRUE(fs::exists(dir / "out" / "claims-map.png"));
    EXPECT_TRUE(fs::exists(dir / "out" / "claims-tiles.png"));
    const ToolRun r = tool("export '" + (dir / "apart.vsp").string() + "' '" + (dir / "out").string() + "'" + pal, dir);
    // Exit 1, unlike the usage code 2, and apart-000.png exists, so the single images are written
    // before the sheet is refused.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("contact sheet"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir / "out" / "apart-000.png"));
    fs::remove_all(dir);
}

// Voice files as other tools write them: a last block that runs past the end, or stray bytes after the
// last block, end the sound there with a one-line warning; a cut inside the first block is damage.
TEST(AssetsTool, VoiceFilesCutAfterTheirFirstBlockExportWhatTheyHold) {
    const fs::path dir = scratch_dir("voc");
    // A voice block is a type byte, a 3-byte little-endian body length, then the body.
    auto block = [](uint8_t type, const std::string& body) {
        std::string b(1, static_cast<char>(type));
        for (int i = 0; i < 3; ++i) b += static_cast<char>(body.size() >> (8 * i));
        return b + body;
    };
    const std::string header = std::string("Creative Voice File\x1A\x1A\x00\x0A\x01\x29\x11", 26);
    // Each block is 4 header bytes, 2 parameter bytes and 1000 one-byte samples.
    const std::string first = block(1, std::string("\x83\x00", 2) + std::string(1000, '\xC8'));
    const std::string second = block(1, std::string("\x83\x00", 2) + std::string(1000, '\x3C'));
    struct Case {
        const char* name;
        std::string bytes;
        int code;
        std::size_t samples;  // in the WAV written
    } cases[] = {
        {"cut.voc", header + first + second.substr(0, 500), 0, 1494},
        {"junk.voc", header + first + std::string("\x55\x10\x00\xFF junk"), 0, 1000},
        {"whole.voc", header + first + second + std::string(1, '\0'), 0, 2000},
        {"first.voc", header + first.substr(0, 500), 1, 0},
        {"header.voc", header.substr(0, 20), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spill((dir / c.name).string(), c.bytes);
        const ToolRun r = tool("export '" + (dir / c.name).string() + "' '" + (dir / "out").string() + "'", dir);
        EXPECT_EQ(r.code, c.code) << r.err;
        // Only the whole file, ended by a zero byte, gives silence on stderr; every other case
        // prints exactly one line, warning or error.
        EXPECT_EQ(lines(r.err), c.samples == 2000 ? 0 : 1) << r.err;
        const fs::path wav = dir / "out" / (fs::path(c.name).stem().string() + ".wav");
        if (c.code == 0) {
            ASSERT_TRUE(fs::exists(wav));
            // A 44-byte WAV header, then two bytes per sample.
            EXPECT_EQ(fs::file_size(wav), 44 + 2 * c.samples);
        }
    }
    fs::remove_all(dir);
}

TEST(AssetsTool, UsageErrorsExitTwo) {
    const fs::path dir = scratch_dir("usage");
    // Missing arguments, extra arguments, an unknown command, an option without its value, and an
    // unknown option must all exit 2 and print usage.
    for (const char* args : {"", "build", "build a b", "banner", "export onlyfile", "export f d --palette", "frobnicate x",
                             "export f d --colour x"}) {
        SCOPED_TRACE(args);
        const ToolRun r = tool(args, dir);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    fs::remove_all(dir);
}

}  // namespace
