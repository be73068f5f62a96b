// Where the game looks for its files: --data, then the current folder, then the installed data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/options.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(DataFolder, AskedThenCurrentThenInstalledThenCurrentAgain) {
    zm_test::TempDir dir;
    fs::create_directories(dir.path / "usr/bin");
    fs::create_directories(dir.path / "usr/share/zmarlo");
    fs::create_directories(dir.path / "work");
    const std::string bin = (dir.path / "usr/bin").string();
    const auto old_cwd = fs::current_path();
    fs::current_path(dir.path / "work");

    // Nothing installed, nothing here: the current folder, where the game reports the missing map.
    EXPECT_EQ(app::choose_data_dir("", bin, "../share/zmarlo"), "");
    dir.write("usr/share/zmarlo/zmarlo.gmp", {0});
    EXPECT_EQ(app::choose_data_dir("", bin, "../share/zmarlo"), (dir.path / "usr/share/zmarlo").string());
    EXPECT_EQ(app::choose_data_dir("", "", "../share/zmarlo"), "") << "the program's folder unknown";
    dir.write("work/zmarlo.gmp", {0});
    EXPECT_EQ(app::choose_data_dir("", bin, "../share/zmarlo"), "") << "the current folder holds the files";
    EXPECT_EQ(app::choose_data_dir("/my/data", bin, "../share/zmarlo"), "/my/data");

    fs::current_path(old_cwd);
}

}  // namespace

namespace {

// The command line is read once and laid over whatever lies under it: the defaults, the settings file's, the
// settings the setup screen left. What it does not name is the base's; what it names applies in its order.
TEST(CommandLine, ReadOnceLaidOverAnyBase) {
    const char* argv[] = {"zmarlo", "--fullscreen", "--window", "960x720", "--fps", "70", "--screenshot",
                          "3:a.png", "--nosound", "--screenshot", "9:b.png"};
    app::command_line given;
    std::string error;
    ASSERT_TRUE(given.read(11, argv, error)) << error;

    app::options file;
    file.fullscreen = true;
    file.fps = 50;
    file.scaling = platform::ScaleMode::whole;
    file.volume = 40;
    for (const app::options& base : {app::options{}, file}) {
        const app::options o = given.over(base);
        EXPECT_FALSE(o.fullscreen) << "a window size after --fullscreen asks for a window";
        EXPECT_EQ(o.window_w, 960);
        EXPECT_EQ(o.window_h, 720);
        EXPECT_EQ(o.fps, 70);
        EXPECT_TRUE(o.nosound);
        EXPECT_EQ(o.scaling, base.scaling);
        EXPECT_EQ(o.volume, base.volume);
        ASSERT_EQ(o.screenshots.size(), 2u);
        EXPECT_EQ(o.screenshots[1].file, "b.png");
    }
    // Laid twice over the same base, it gives the same: nothing of one laying stays for the next.
    EXPECT_EQ(given.over(file).screenshots.size(), 2u);

    const char* later[] = {"zmarlo", "--window", "960x720", "--fullscreen"};
    ASSERT_TRUE(given.read(4, later, error)) << error;
    EXPECT_TRUE(given.over({}).fullscreen) << "read again, the first reading is gone";
    EXPECT_EQ(given.over({}).fps, 35);
}

TEST(CommandLine, WhatCannotBeUsedIsRefusedWithItsReason) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    } const cases[] = {
        {{"--fps"}, "--fps needs a value"},
        {{"--fps", "1001"}, "--fps wants a number from 0 to 1000, not '1001'"},
        {{"--window", "319x240"}, "--window wants WIDTHxHEIGHT of at least 320x240, not '319x240'"},
        {{"--trace", ""}, "--trace needs a file name, not an empty one"},
        {{"--screenshot", "x:a.png"}, "--screenshot wants FRAME:FILE.png, not 'x:a.png'"},
        {{"--seed", "1", "--bogus\x01"}, "unknown option '--bogus\\x01'"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"zmarlo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        app::command_line given;
        std::string error;
        EXPECT_FALSE(given.read(static_cast<int>(argv.size()), argv.data(), error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
