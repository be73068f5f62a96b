// The player's settings file: read over the defaults, under the command line, never a reason to stop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "test_support.h"

namespace {

using platform::ScaleMode;

TEST(Settings, TheWrittenDefaultsReadBackAsTheDefaultsWithoutAWarning) {
    zm_test::TempDir dir;
    const std::string path = dir / "config/zmarlo/zmarlo.conf";
    std::string error;
    ASSERT_TRUE(app::write_default_settings(path, error)) << error;
    app::options opts;
    opts.fps = 99;  // the file's fps replaces what was there
    std::vector<std::string> warnings;
    EXPECT_TRUE(app::load_settings(path, opts, warnings));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(opts.fps, 35);
    EXPECT_FALSE(opts.fullscreen);
    EXPECT_FALSE(opts.nosound);
    EXPECT_EQ(opts.window_w, 1280);
    EXPECT_EQ(opts.window_h, 960);
    EXPECT_EQ(opts.scaling, ScaleMode::sharp);
}

TEST(Settings, GoodLinesAreTakenAndEachBadOneIsNamedOnceAndKeepsItsDefault) {
    const std::string text =
        "fullscreen = yes   # comment after a value\n"
        "  window=800x600\r\n"
        "fps = 50\n"
        "sound = off\n"
        "scaling = whole\n"
        "\n"
        "fps = fast\n"        // line 7: bad, back to 35
        "window = 100x100\n"  // line 8: too small, back to the platform's size
        "volume = 11\n"       // line 9: unknown
        "just words\n"        // line 10: no '='
        "scaling = blurry\n"; // line 11: bad, back to sharp
    app::options opts;
    std::vector<std::string> warnings;
    app::parse_settings(text, "z.conf", opts, warnings);
    EXPECT_TRUE(opts.fullscreen);
    EXPECT_TRUE(opts.nosound);
    EXPECT_EQ(opts.fps, 35);
    EXPECT_EQ(opts.window_w, 0);
    EXPECT_EQ(opts.scaling, ScaleMode::sharp);
    ASSERT_EQ(warnings.size(), 5u);
    const char* lines[] = {"z.conf line 7: fps wants", "z.conf line 8: window wants", "z.conf line 9: unknown setting",
                           "z.conf line 10: expected", "z.conf line 11: scaling wants"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(warnings[i].rfind(lines[i], 0), 0u) << warnings[i];
    EXPECT_NE(warnings[0].find("'fast'; using 35"), std::string::npos) << warnings[0];
}

TEST(Settings, MissingEmptyUnreadableOrGarbledFilesNeverStopTheGame) {
    zm_test::TempDir dir;
    app::options opts;
    std::vector<std::string> warnings;
    EXPECT_FALSE(app::load_settings(dir / "none.conf", opts, warnings));
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(app::load_settings(dir.write("empty.conf", {}), opts, warnings));
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(app::load_settings(dir.path.string(), opts, warnings));  // a folder, not a file
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot read"), std::string::npos);

    // Binary junk: a few lines are named, the rest counted in one more line.
    std::vector<uint8_t> junk;
    for (int i = 0; i < 4000; ++i) junk.push_back(static_cast<uint8_t>(i * 37 % 256));
    warnings.clear();
    EXPECT_TRUE(app::load_settings(dir.write("junk.conf", junk), opts, warnings));
    EXPECT_EQ(warnings.size(), 6u);
    EXPECT_NE(warnings.back().find("more bad lines"), std::string::npos);
    EXPECT_EQ(opts.fps, 35);

    // A FIFO would block the game, /dev/zero never ends, a huge file is no settings file: each is one warning.
    const std::string fifo = dir / "fifo.conf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.write("huge.conf", std::vector<uint8_t>(2 << 20, '\n'));
    for (const std::string& odd : {fifo, std::string("/dev/zero"), huge}) {
        warnings.clear();
        EXPECT_TRUE(app::load_settings(odd, opts, warnings));
        ASSERT_EQ(warnings.size(), 1u) << odd;
        EXPECT_EQ(warnings[0].rfind("cannot read " + odd, 0), 0u) << warnings[0];
    }

    // A byte-order mark is no part of line 1; a NUL and a long name are echoed safely and cut.
    warnings.clear();
    app::parse_settings("\xEF\xBB\xBF" "fps = 50\n" + std::string("a\0b = 1\n", 8) + std::string(5000, 'x') + " = 1\n",
                         "z.conf", opts, warnings);
    EXPECT_EQ(opts.fps, 50);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("unknown setting 'a\\x00b'"), std::string::npos) << warnings[0];
    EXPECT_LT(warnings[1].size(), 200u);

    // No folder can be made under a file.
    std::string error;
    EXPECT_FALSE(app::write_default_settings(dir / "junk.conf/zmarlo/zmarlo.conf", error));
    EXPECT_FALSE(error.empty());
}

TEST(Settings, TheCommandLineWinsOverTheFile) {
    app::options base;
    std::vector<std::string> warnings;
    app::parse_settings("fullscreen = yes\nfps = 50\nscaling = whole\nsound = off\n", "z.conf", base, warnings);
    const char* argv[] = {"zmarlo", "--fps", "70", "--window", "640x480", "--scaling", "sharp"};
    app::options opts;
    std::string error;
    ASSERT_TRUE(app::parse_options(7, argv, opts, error, base)) << error;
    EXPECT_EQ(opts.fps, 70);
    EXPECT_FALSE(opts.fullscreen);  // a window size asks for a window
    EXPECT_EQ(opts.window_w, 640);
    EXPECT_EQ(opts.window_h, 480);
    EXPECT_EQ(opts.scaling, ScaleMode::sharp);
    EXPECT_TRUE(opts.nosound);  // not named on the command line: the file's
}

TEST(Settings, TheFileLivesInTheConfigFolder) {
    const char* old_config = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old_config ? old_config : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(app::settings_path(), "/somewhere/config/zmarlo/zmarlo.conf");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not trusted: HOME's .config instead
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        EXPECT_EQ(app::settings_path(), std::string(home) + "/.config/zmarlo/zmarlo.conf");
    }
    if (old_config) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
