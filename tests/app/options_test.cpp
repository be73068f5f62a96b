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
