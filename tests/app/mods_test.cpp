// Mods: the data path over a mod's folder, finding and choosing mods, and the game played with one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/mods.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/settings_table.h"
#include "platform/platform.h"
#include "platform/utf8_path.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class ModDataPath : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir.path / "data/zmarlo.pal", "game's palette");
        write_file(dir.path / "data/ric1.voc", "game's sound");
        write_file(dir.path / "mods/towers/ric1.voc", "mod's sound");
        write_file(dir.path / "mods/secret.voc", "beside the mod");
        write_file(dir.path / "mods/towers/sub/zmarlo.pal", "in a folder of the mod");
        platform::set_data_dir(dir / "data");
        platform::set_mod_dir(dir / "mods/towers", "towers");
    }
    void TearDown() override {
        platform::set_mod_dir({}, {});
        platform::set_data_dir("");
    }
    zm_test::TempDir dir;
};

TEST_F(ModDataPath, TheModsFileIsReadAndEveryOtherComesFromTheGamesData) {
    EXPECT_EQ(read_file(platform::data_path("ric1.voc")), "mod's sound");
    EXPECT_TRUE(platform::from_mod("ric1.voc"));
    EXPECT_EQ(read_file(platform::data_path("zmarlo.pal")), "game's palette");
    EXPECT_FALSE(platform::from_mod("zmarlo.pal"));
    platform::set_mod_dir({}, {});  // no mod: the game's own
    EXPECT_EQ(read_file(platform::data_path("ric1.voc")), "game's sound");
}

// Only a plain name is looked up in the mod: nothing outside its folder, nor in a folder of it, is read for it.
TEST_F(ModDataPath, NamesWithAFolderInThemNeverLeaveTheModNorEnterIt) {
    for (const char* name : {"../secret.voc", "..", ".", "sub/zmarlo.pal", "sub\\zmarlo.pal", "./ric1.voc",
                             "c:ric1.voc", ""}) {
        EXPECT_FALSE(platform::plain_file_name(name)) << name;
        EXPECT_FALSE(platform::from_mod(name)) << name;
        EXPECT_EQ(platform::data_path(name).find("mods"), std::string::npos) << name;
    }
    EXPECT_TRUE(platform::plain_file_name("zmarlo.gmp"));
}

// A damaged file of the mod's is the mod's: the line says so; the game's own files are told as before.
TEST_F(ModDataPath, AProblemWithTheModsFileNamesTheMod) {
    const std::string mods = platform::file_problem("ric1.voc", 0, "is empty");
    EXPECT_NE(mods.find("ric1.voc in "), std::string::npos) << mods;
    EXPECT_NE(mods.find("towers is empty (from the mod 'towers')"), std::string::npos) << mods;
    EXPECT_EQ(platform::file_problem("zmarlo.pal", platform::dos::disk_read_error),
              "zmarlo.pal in " + platform::utf8_name(dir.path / "data") + " is cut short");
    EXPECT_NE(platform::file_problem("ric1.voc", platform::dos::disk_read_error).find("is cut short (from the mod "),
              std::string::npos);
}

// ----- finding and choosing ----------------------------------------------------------------------------

class Mods : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir.path / "a/towers/zmarlo.gmp", "level");
        write_file(dir.path / "a/towers/mod.conf",
                   "# the towers\ntitle = The\tTowers\nauthor = Ann = Other  # that's me\ndescription = Up.\nlevel = 2\n");
        write_file(dir.path / "b/towers/ric1.voc", "sound");  // the same name further on: not this one
        write_file(dir.path / "b/caves/dash.pcx", "picture");
        write_file(dir.path / "b/caves/expl.voc", "sound");
        write_file(dir.path / "b/notes/readme.txt", "no game file");
        places = {dir / "a", dir / "b", dir / "none"};
    }
    zm_test::TempDir dir;
    std::vector<std::string> places;
};

TEST_F(Mods, FoundInTheOrderOfTheirPlacesAndTheFirstOfANameWins) {
    const auto mods = app::find_mods(places);
    ASSERT_EQ(mods.size(), 2u);
    EXPECT_EQ(mods[0].name, "towers");
    EXPECT_EQ(mods[0].folder, dir / "a/towers");
    EXPECT_EQ(mods[0].title, "The Towers");  // a tab is no part of a line of a list
    EXPECT_EQ(mods[0].author, "Ann = Other");
    EXPECT_EQ(mods[0].description, "Up.");
    EXPECT_EQ(mods[0].files, std::vector<std::string>{"zmarlo.gmp"});
    EXPECT_EQ(mods[1].name, "caves");
    EXPECT_EQ(mods[1].title, "");
    EXPECT_EQ(mods[1].files, (std::vector<std::string>{"dash.pcx", "expl.voc"}));
    EXPECT_EQ(app::mod_line(mods[0]), "towers\t" + (dir / "a/towers") + "\tThe Towers\tAnn = Other\tzmarlo.gmp");
    EXPECT_EQ(app::mod_line(mods[1]), "caves\t" + (dir / "b/caves") + "\t\t\tdash.pcx,expl.voc");
}

TEST_F(Mods, ChosenByNameOrByFolderAndAnUnknownNameSaysWhereTheGameLooked) {
    app::mod_info mod;
    std::string error;
    ASSERT_TRUE(app::find_mod("caves", places, mod, error)) << error;
    EXPECT_EQ(mod.folder, dir / "b/caves");
    // A path: with a slash, or a folder that is there.
    ASSERT_TRUE(app::find_mod(dir / "b/towers/", places, mod, error)) << error;
    EXPECT_EQ(mod.name, "towers");
    EXPECT_EQ(mod.files, std::vector<std::string>{"ric1.voc"});
    EXPECT_FALSE(app::find_mod(dir / "b/notes", places, mod, error));
    EXPECT_EQ(error, "the mod folder " + (dir / "b/notes") + " holds none of the game's files (zmarlo.gmp, zmarlo.pal, ...)");
    EXPECT_FALSE(app::find_mod(dir / "b/gone", places, mod, error));
    EXPECT_EQ(error, "no mod folder '" + (dir / "b/gone") + "'");
    // A folder here of a mod's name that is no mod: the name is looked up.
    const fs::path was = fs::current_path();
    fs::current_path(dir.path / "b");
    ASSERT_TRUE(app::find_mod("notes", {dir / "a"}, mod, error) == false && error.starts_with("no mod called 'notes'"));
    ASSERT_TRUE(app::find_mod("caves", {dir / "a"}, mod, error)) << error;  // a folder of the current one
    fs::current_path(was);
    EXPECT_EQ(mod.folder, dir / "b/caves");
    EXPECT_FALSE(app::find_mod("hills", places, mod, error));
    EXPECT_EQ(error, "no mod called 'hills' (looked in " + (dir / "a") + ", " + (dir / "b") + ", " + (dir / "none") +
                         "; mods here: towers, caves)");
    EXPECT_FALSE(app::find_mod("hills", {dir / "none"}, mod, error));
    EXPECT_EQ(error, "no mod called 'hills' (looked in " + (dir / "none") + "; no mods found)");
}

// mods/ in the game's data folder first, then the player's own under $XDG_DATA_HOME (else ~/.local/share).
TEST_F(Mods, LookedForBesideTheDataThenInThePlayersOwnFolder) {
    const char* was_data = std::getenv("XDG_DATA_HOME");
    const std::string saved_data = was_data ? was_data : "";
    setenv("XDG_DATA_HOME", (dir / "share").c_str(), 1);
    EXPECT_EQ(app::mod_places(dir / "data"),
              (std::vector<std::string>{dir / "data/mods", dir / "share/zmarlo/mods"}));
    unsetenv("XDG_DATA_HOME");
    const auto places_home = app::mod_places(dir / "data");
    ASSERT_EQ(places_home.size(), 2u);
    EXPECT_EQ(places_home[1], std::string(std::getenv("HOME")) + "/.local/share/zmarlo/mods");
    if (was_data) setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
}

// mod = NAME in the settings file and --mod on the command line, the command line winning; the file gets the
// line only once a mod is chosen.
TEST(ModSetting, ReadFromTheFileAndTheCommandLineAndWrittenOnlyWhenSet) {
    app::options opts;
    std::vector<std::string> warnings;
    app::parse_settings("mod = towers  # the tall one\n", "zmarlo.conf", opts, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(opts.mod, "towers");
    const char* argv[] = {"zmarlo", "--mod", "/home/me/caves", "--list-mods"};
    app::command_line given;
    std::string error;
    ASSERT_TRUE(given.read(4, argv, error)) << error;
    const app::options over = given.over(opts);
    EXPECT_EQ(over.mod, "/home/me/caves");
    EXPECT_TRUE(over.list_mods);
    const std::string plain = app::default_settings_text();
    EXPECT_EQ(plain.find("\nmod ="), std::string::npos) << plain;
    EXPECT_EQ(app::updated_settings(plain, app::options{}), plain);
    EXPECT_NE(app::updated_settings(plain, opts).find("\nmod = towers\n"), std::string::npos);
    EXPECT_EQ(app::updated_settings("mod = towers  # the tall one\n", app::options{}), "mod =   # the tall one\n");
    EXPECT_NE(std::string(app::usage()).find("  --mod NAME           play this mod"), std::string::npos);
}

// ----- the game played with a mod ----------------------------------------------------------------------

struct run_result {
    int status = -1;
    std::string out, err, trace;
};

// The game, headless and unpaced, with the environment given before it; its trace when it wrote one.
run_result run_game(const zm_test::TempDir& dir, const std::string& env, const std::string& args) {
    const std::string trace = dir / "trace.txt";
    fs::remove(trace);
    const std::string command = "cd " + (dir / "") + " && env " + env + " " + ZM_GAME_EXE +
                                " --headless --skip-intro --fps 0 --seed 7 --data " + (dir / "data") + " " + args +
                                " >" + (dir / "out.txt") + " 2>" + (dir / "err.txt");
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir / "out.txt"), read_file(dir / "err.txt"),
            read_file(trace)};
}

// The player's height in a frame of the trace; -1 when the trace has no such frame.
int height(const std::string& trace, int frame) {
    std::istringstream in(trace);
    std::string line;
    for (int f = 0; std::getline(in, line); ++f)
        if (f == frame) return std::atoi(line.c_str() + line.find(" VY=") + 4);
    return -1;
}

class ModRuns : public ::testing::Test {
protected:
    void SetUp() override {
        // The towers: the game's level with no floor under Dude's start (VX 44, VY 55: his feet in row 4 of
        // columns 2 and 3), in the player's own mods.
        std::string level = read_file(fs::path(ZM_DATA_DIR) / "zmarlo.gmp");
        constexpr std::size_t header = 8, columns = 100;
        for (std::size_t row = 4; row < 50; ++row)
            for (std::size_t column = 1; column <= 4; ++column) level[header + row * columns + column] = 0;
        write_file(dir.path / "share/zmarlo/mods/towers/zmarlo.gmp", level);
        write_file(dir.path / "share/zmarlo/mods/towers/mod.conf", "title = Towers\nauthor = Ann\n");
        // The game's data without the mods the project ships beside it: these tests know every mod there is.
        fs::create_directories(dir.path / "data");
        for (std::string_view file : app::game_files())
            fs::create_symlink(fs::path(ZM_DATA_DIR) / file, dir.path / "data" / file);
    }
    std::string home() const { return "XDG_DATA_HOME=" + (dir / "share"); }
    zm_test::TempDir dir;
};

TEST_F(ModRuns, ASoundModPlaysTheGamesLevelAndALevelModChangesPlay) {
    // The echo: a sound of another, and nothing else.
    fs::create_directories(dir.path / "echo");
    fs::copy_file(fs::path(ZM_DATA_DIR) / "ghit.voc", dir.path / "echo/expl.voc");
    const std::string script = std::string(ZM_SOURCE_DIR) + "/tests/scripts/play.txt";
    const std::string play = "--script " + script + " --frames 400 --trace " + (dir / "trace.txt");
    const run_result plain = run_game(dir, home(), play);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const run_result echo = run_game(dir, home(), play + " --mod " + (dir / "echo"));
    ASSERT_EQ(echo.status, 0) << echo.err;
    EXPECT_EQ(echo.trace, plain.trace);
    // Standing still: on the game's level Dude stays where he starts; on the towers he falls.
    const std::string still = "--frames 40 --trace " + (dir / "trace.txt");
    const run_result stands = run_game(dir, home(), still);
    const run_result falls = run_game(dir, home(), still + " --mod towers");
    ASSERT_EQ(falls.status, 0) << falls.err;
    EXPECT_EQ(height(stands.trace, 0), 48);  // on the floor of row 4
    EXPECT_EQ(height(stands.trace, 39), 48);
    EXPECT_GT(height(falls.trace, 0), 48);
    EXPECT_GT(height(falls.trace, 39), height(falls.trace, 0) + 100);
}

TEST_F(ModRuns, ListedForScriptsAndAnUnknownNameEndsTheRunBeforeItStarts) {
    const run_result listed = run_game(dir, home(), "--list-mods");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "towers\t" + (dir / "share/zmarlo/mods/towers") + "\tTowers\tAnn\tzmarlo.gmp\n");
    const run_result unknown = run_game(dir, home(), "--mod hills --trace " + (dir / "trace.txt"));
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "zmarlo: no mod called 'hills' (looked in " + (dir / "data/mods") + ", " +
                               (dir / "share/zmarlo/mods") + "; mods here: towers)\n");
    EXPECT_EQ(unknown.out, "");
    EXPECT_FALSE(fs::exists(dir.path / "trace.txt"));
}

// A damaged file in a mod: the game goes on without it as with its own, and the warning names the mod.
TEST_F(ModRuns, ADamagedFileInAModWarnsNamingTheMod) {
    write_file(dir.path / "broken/nakes.vsp", "");
    const run_result r = run_game(dir, home(), "--frames 2 --mod broken");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("zmarlo: warning: nakes.vsp in " + (dir / "broken") + " "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(from the mod 'broken'); going on without it"), std::string::npos) << r.err;
}

}  // namespace
