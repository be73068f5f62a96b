// The player's settings file: read over the defaults, under the command line, never a reason to stop.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "app/settings_table.h"
#include "platform/os.h"
#include "test_support.h"

namespace {

using platform::ScaleMode;

// Writes the defaults' file into folders that do not exist yet, then reads it back over options
// whose fps was changed, so the check at the end shows the file really sets every value and was
// not simply left unread.
TEST(Settings, TheWrittenDefaultsReadBackAsTheDefaultsWithoutAWarning) {
    zm_test::TempDir dir;
    const std::string path = dir / "config/zmarlo/zmarlo.conf";
    std::string error;
    ASSERT_TRUE(app::write_default_settings(path, error)) << error;
    app::options opts;
    opts.fps = 99;  // the file's fps replaces what was there
    std::vector<std::string> warnings;
    EXPECT_TRUE(app::load_settings(path, opts, warnings));
    // The streamed warnings.front() is evaluated only when the expectation fails, that is only
    // when the vector is not empty.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(opts.fps, 35);
    EXPECT_FALSE(opts.fullscreen);
    EXPECT_FALSE(opts.nosound);
    EXPECT_EQ(opts.window_w, 1280);
    EXPECT_EQ(opts.window_h, 960);
    EXPECT_EQ(opts.scaling, ScaleMode::sharp);
}

// A bad line sets its setting back to the default, not to the value an earlier good line gave: fps
// goes 50 then 35, window 800x600 then 0, scaling whole then sharp.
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
        "loudness = 11\n"     // line 9: unknown
        "just words\n"        // line 10: no '='
        "scaling = blurry\n"; // line 11: bad, back to sharp
    app::options opts;
    std::vector<std::string> warnings;
    app::parse_settings(text, "z.conf", opts, warnings);
    EXPECT_TRUE(opts.fullscreen);
    EXPECT_TRUE(opts.nosound);
    EXPECT_EQ(opts.fps, 35);
    // A width of 0 is what the window falls back to when its line is bad, the size the platform
    // chooses.
    EXPECT_EQ(opts.window_w, 0);
    EXPECT_EQ(opts.scaling, ScaleMode::sharp);
    ASSERT_EQ(warnings.size(), 5u);
    const char* lines[] = {"z.conf line 7: fps wants", "z.conf line 8: window wants", "z.conf line 9: unknown setting",
                           "z.conf line 10: expected", "z.conf line 11: scaling wants"};
    // rfind(prefix, 0) == 0 holds only when the warning starts with that prefix, so each warning
    // must carry the file name and its own line number, in file order.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(warnings[i].rfind(lines[i], 0), 0u) << warnings[i];
    // The warning quotes the refused value and names the default that takes its place.
    EXPECT_NE(warnings[0].find("'fast'; using 35"), std::string::npos) << warnings[0];
}

// load_settings returns false here only for a file that is not there, and then warns of nothing;
// an empty file, a folder or unreadable content still return true.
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
    // 37 is odd, so i * 37 % 256 runs through all 256 byte values in a fixed order, about fifteen
    // times over 4000 bytes.
    for (int i = 0; i < 4000; ++i) junk.push_back(static_cast<uint8_t>(i * 37 % 256));
    warnings.clear();
    EXPECT_TRUE(app::load_settings(dir.write("junk.conf", junk), opts, warnings));
    // Six warnings: five bad lines named and one line counting the rest.
    EXPECT_EQ(warnings.size(), 6u);
    EXPECT_NE(warnings.back().find("more bad lines"), std::string::npos);
    EXPECT_EQ(opts.fps, 35);

    // A FIFO would block the game, /dev/zero never ends, a huge file is no settings file: each is one warning.
    const std::string fifo = dir / "fifo.conf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // 2 << 20 is 2,097,152 newlines: only blank lines, refused for its size alone.
    const std::string huge = dir.write("huge.conf", std::vector<uint8_t>(2 << 20, '\n'));
    for (const std::string& odd : {fifo, std::string("/dev/zero"), huge}) {
        warnings.clear();
        // Each odd file still returns true, with exactly one warning that starts with "cannot
        // read" and its path.
        EXPECT_TRUE(app::load_settings(odd, opts, warnings));
        ASSERT_EQ(warnings.size(), 1u) << odd;
        EXPECT_EQ(warnings[0].rfind("cannot read " + odd, 0), 0u) << warnings[0];
    }

    // A byte-order mark is no part of line 1; a NUL and a long name are echoed safely and cut.
    warnings.clear();
    // The length 8 keeps the NUL inside the string; built from the plain literal alone it would
    // end at the NUL.
    app::parse_settings("\xEF\xBB\xBF" "fps = 50\n" + std::string("a\0b = 1\n", 8) + std::string(5000, 'x') + " = 1\n",
                         "z.conf", opts, warnings);
    EXPECT_EQ(opts.fps, 50);
    ASSERT_EQ(warnings.size(), 2u);
    // The NUL comes back written out as \x00 rather than as the raw byte.
    EXPECT_NE(warnings[0].find("unknown setting 'a\\x00b'"), std::string::npos) << warnings[0];
    // The 5000-character name is cut, so the whole warning stays under 200 characters.
    EXPECT_LT(warnings[1].size(), 200u);

    // No folder can be made under a file.
    std::string error;
    // junk.conf is a file, so no folder can be made under it and the write fails with a message.
    EXPECT_FALSE(app::write_default_settings(dir / "junk.conf/zmarlo/zmarlo.conf", error));
    EXPECT_FALSE(error.empty());
}

TEST(Settings, KeysVolumeAndPadAreReadAndEachBadBindingIsOneWarningThatKeepsItsDefaultKeys) {
    using platform::Action;
    // The defaults are taken once, so each case can check that every action it does not bind keeps
    // them.
    const auto defaults = platform::default_bindings();
    // Builds the one or two keys a case wants; with no second name the second slot stays empty,
    // and each name must be one key_from_name knows.
    auto keys = [](std::string_view a, std::string_view b = {}) {
        platform::ActionKeys k{};
        EXPECT_TRUE(platform::key_from_name(a, k[0])) << a;
        if (!b.empty()) {
            EXPECT_TRUE(platform::key_from_name(b, k[1])) << b;
        }
        return k;
    };
    struct Case {
        const char* line;
        Action action;
        platform::ActionKeys wanted;  // what the action ends with
        const char* warning;          // empty: none; else a part of the one warning
    };
    // The table pairs fire with defaults[6] and walk_left with defaults[0]. Names match in any
    // case and with spaces around them, "none" clears the action, and a binding with any bad part
    // keeps all of the action's default keys, even where one key in it was good.
    const Case cases[] = {
        {"key.fire = Left Ctrl", Action::fire, keys("Left Ctrl"), ""},
        {"key.fire = space ,  LEFT CTRL  ", Action::fire, keys("Space", "Left Ctrl"), ""},
        {"key.jump = W, Keypad 8", Action::jump, keys("W", "Keypad 8"), ""},
        {"key.darker = Comma", Action::darker, keys("Comma"), ""},
        {"key.fullscreen = Alt+F, F11", Action::fullscreen, keys("Alt+F", "F11"), ""},
        {"key.screenshot = none", Action::screenshot, platform::ActionKeys{}, ""},
        {"key.fire = Spcae", Action::fire, defaults[6], "no key is called 'Spcae'; using Space"},
        {"key.fire = A, B, C", Action::fire, defaults[6], "at most two keys"},
        {"key.fire = Alt+X", Action::fire, defaults[6], "without Alt"},
        {"key.fire = ", Action::fire, defaults[6], "no key is called ''"},
        {"key.left = Left Ctrl,", Action::walk_left, defaults[0], "no key is called ''; using Keypad 4, Left"},
        {"key.jump = P", Action::jump, keys("P"), "P is a key of both key.jump and key.pause; it does jump"},
        // The window takes its keys first: Space toggles full screen and never fires.
        {"key.fullscreen = Space", Action::fullscreen, keys("Space"),
         "Space is a key of both key.fire and key.fullscreen; it does fullscreen"},
        {"key.screenshot = Alt+P", Action::screenshot, keys("Alt+P"), ""},  // P alone still pauses
    };
    for (const Case& c : cases) {
        app::options opts;
        std::vector<std::string> warnings;
        app::parse_settings(std::string(c.line) + "\n", "z.conf", opts, warnings);
        EXPECT_EQ(opts.keys[static_cast<int>(c.action)], c.wanted) << c.line;
        if (*c.warning) {
            ASSERT_EQ(warnings.size(), 1u) << c.line;
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
            EXPECT_EQ(warnings[0].rfind("z.conf line 1: ", 0), 0u) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << c.line << ": " << warnings.front();
        }
        // Checks every other action still has its defaults, so a key shared by two actions is
        // reported but not taken from the other one.
        for (int a = 0; a < platform::action_count; ++a) {
            if (a != static_cast<int>(c.action)) {
                EXPECT_EQ(opts.keys[a], defaults[a]) << c.line;
            }
        }
    }

    app::options opts;
    std::vector<std::string> warnings;
    app::parse_settings("volume = 80\npad.fire = 2\npad.pause = 6\npad.quit = none\npad.deadzone = 15\n"
                        "volume = 101\npad.button2 = B\n", "z.conf", opts, warnings);
    EXPECT_EQ(opts.volume, 100);  // line 6 is bad: the default
    EXPECT_EQ(opts.pad.fire, 2);
    EXPECT_EQ(opts.pad.button2, 1);
    EXPECT_EQ(opts.pad.pause, 6);
    EXPECT_EQ(opts.pad.quit, -1);
    EXPECT_EQ(opts.pad.dead_zone, 15);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind("z.conf line 6: volume wants", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("z.conf line 7: pad.button2 wants", 0), 0u) << warnings[1];
}

// Parses a file, changes some values and checks the rewritten text line by line: changed lines
// keep their spacing, comment and CRLF, sound=off becomes sound=on in its own shape, and a second
// key is added to key.quit.
TEST(Settings, ASaveKeepsCommentsUnknownLinesAndTheirOrder) {
    const std::string text =
        "# my own notes\n"
        "fps = 50   # faster\n"
        "colour = mauve\n"
        "\n"
        "  sound=off\r\n"
        "key.fire = Space # old\n"
        "not a setting at all\n"
        "key.quit = Escape\n";
    app::options opts;
    std::vector<std::string> warnings;
    app::parse_settings(text, "z.conf", opts, warnings);
    opts.fps = 70;
    opts.nosound = false;
    platform::key_from_name("Left Ctrl", opts.keys[6][0]);
    platform::key_from_name("Q", opts.keys[13][1]);
    opts.volume = 40;
    EXPECT_EQ(app::updated_settings(text, opts),
              "# my own notes\n"
              "fps = 70   # faster\n"
              "colour = mauve\n"
              "\n"
              "  sound=on\r\n"
              "key.fire = Left Ctrl # old\n"
              "not a setting at all\n"
              "key.quit = Escape, Q\n"
              "volume = 40\n");  // new, and not the default: added at the end

    // Saved and read back, the file gives what was saved; the defaults' file gets the same.
    zm_test::TempDir dir;
    // Saves once over an old file that has unknown lines and once into a folder that does not
    // exist yet, which save_settings has to create.
    for (const bool had_file : {true, false}) {
        const std::string path = dir / (had_file ? "old.conf" : "new/zmarlo.conf");
        if (had_file) dir.write("old.conf", std::vector<uint8_t>(text.begin(), text.end()));
        std::string error;
        ASSERT_TRUE(app::save_settings(path, opts, error)) << error;
        app::options back;
        warnings.clear();
        EXPECT_TRUE(app::load_settings(path, back, warnings));
        // The two warnings are for colour = mauve and "not a setting at all", which the save
        // keeps.
        EXPECT_EQ(warnings.size(), had_file ? 2u : 0u);  // the unknown lines, still there
        EXPECT_EQ(back.fps, 70);
        EXPECT_EQ(back.volume, 40);
        EXPECT_EQ(back.keys, opts.keys);
    }
}

// Reads a whole file through the platform's reader; a failed read is reported as a failed
// expectation, and whatever text was read is returned.
std::string file_text(const std::string& path) {
    std::string text;
    EXPECT_TRUE(platform::read_whole_file(path, text)) << path;
    return text;
}

// A file is saved in its own shape: its byte-order mark, its line ends (appended lines too), and every
// value changed, even one set back to its default.
TEST(Settings, ASaveKeepsTheMarkAndTheLineEndsAndEveryChangeEvenBackToTheDefault) {
    const std::string home_end(platform::text_line_end());
    struct Case {
        const char* what;
        std::string text;   // volume 50 and a comment, in the shape of the case
        std::string saved;  // after volume back to 100 and scaling whole
    };
    // In each of these cases the appended scaling line takes the end of the file's first line, and
    // the volume line keeps its own end even where it differs from the others.
    const Case cases[] = {
        {"mark, setting first", "\xEF\xBB\xBFvolume = 50\n# mine\n",
         "\xEF\xBB\xBFvolume = 100\n# mine\nscaling = whole\n"},
        {"mark, CRLF", "\xEF\xBB\xBFvolume = 50\r\n# mine\r\n",
         "\xEF\xBB\xBFvolume = 100\r\n# mine\r\nscaling = whole\r\n"},
        {"CR only, comment first", "# mine\rvolume = 50\r", "# mine\rvolume = 100\rscaling = whole\r"},
        {"CRLF", "# mine\r\nvolume = 50   # half\r\n", "# mine\r\nvolume = 100   # half\r\nscaling = whole\r\n"},
        {"LF, no last line end", "# mine\nvolume = 50", "# mine\nvolume = 100\nscaling = whole\n"},
        {"no line end at all", "volume = 50", "volume = 100" + home_end + "scaling = whole" + home_end},
        {"mixed: each line keeps its own", "# mine\r\nvolume = 50\n\r", "# mine\r\nvolume = 100\n\rscaling = whole\r\n"},
    };
    for (const Case& c : cases) {
        app::options opts;
        std::vector<std::string> warnings;
        app::parse_settings(c.text, "z.conf", opts, warnings);
        EXPECT_EQ(opts.volume, 50) << c.what;
        EXPECT_TRUE(warnings.empty()) << c.what << ": " << warnings.front();
        // 100 is volume's default, yet the file named volume, so its line is rewritten; scaling
        // whole is not the default and is not in the file, so it is appended.
        opts.volume = 100;
        opts.scaling = ScaleMode::whole;
        const std::string saved = app::updated_settings(c.text, opts);
        EXPECT_EQ(saved, c.saved) << c.what;
        app::options back;
        // Reading the saved text back must give the new values with no warning, so the kept mark
        // and line ends never spoil a line.
        app::parse_settings(saved, "z.conf", back, warnings);
        EXPECT_EQ(back.volume, 100) << c.what;
        EXPECT_EQ(back.scaling, ScaleMode::whole) << c.what;
        EXPECT_TRUE(warnings.empty()) << c.what << ": " << warnings.front();
    }

    // A new file has the home's line ends.
    zm_test::TempDir dir;
    const std::string path = dir / "zmarlo/zmarlo.conf";
    std::string error;
    ASSERT_TRUE(app::save_settings(path, app::options{}, error)) << error;
    std::string text = file_text(path);
    // The defaults' text has a line ending in "a comment.", followed here by the home's line end.
    EXPECT_NE(text.find("a comment." + home_end), std::string::npos);
    // Every home line end is removed; if any CR or LF were left, some line had a different end.
    for (std::size_t at; (at = text.find(home_end)) != std::string::npos;) text.erase(at, home_end.size());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);  // every line with the home's end
}

// Saved through a link, the file it names gets the values and the link stays; the file keeps its mode.
TEST(Settings, ASaveWritesThroughALinkAndKeepsTheFilesMode) {
    namespace fs = std::filesystem;
    zm_test::TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it names
        std::string file;                                         // the file written
    };
    const Case cases[] = {
        {"relative", {{"zmarlo.conf", "real.conf"}}, "real.conf"},
        {"absolute", {{"zmarlo.conf", dir / "real.conf"}}, "real.conf"},
        {"a chain, into another folder", {{"zmarlo.conf", "mid.conf"}, {"mid.conf", "dots/real.conf"}}, "dots/real.conf"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder, so links and files from the last case cannot take
        // part.
        fs::remove_all(dir.path);
        fs::create_directories(dir.path / "dots");
        // The file is written as volume=50 without spaces; after the save it must read volume=100,
        // keeping its shape.
        const std::string file = dir.write(c.file, {'v', 'o', 'l', 'u', 'm', 'e', '=', '5', '0', '\n'});
        // The mode is set to 0600 so that a save that made a new file with another mode would show
        // at the check below.
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        // A relative target is resolved from the link's own folder, so mid.conf leads on to
        // dots/real.conf.
        for (const auto& [link, target] : c.links) fs::create_symlink(target, dir.path / link);
        app::options opts;
        opts.volume = 100;
        std::string error;
        ASSERT_TRUE(app::save_settings(dir / "zmarlo.conf", opts, error)) << c.what << ": " << error;
        for (const auto& [link, target] : c.links) EXPECT_TRUE(fs::is_symlink(dir.path / link)) << c.what;
        EXPECT_EQ(file_text(file), "volume=100\n") << c.what;
        struct stat st{};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << c.what;
        // No file written beside it may be left behind once the save succeeds.
        EXPECT_FALSE(fs::exists(file + ".new")) << c.what;
    }
}

// A save that fails says why in the system's words, names the settings file, not the one written beside
// it, and leaves the old file whole.
TEST(Settings, AFailedSaveSaysWhyAndLeavesTheOldFileWhole) {
    namespace fs = std::filesystem;
    zm_test::TempDir dir;
    const std::string old_text = "# mine\nvolume = 50\n";
    app::options opts;
    // The long mod value makes the save write more than 1000 bytes, the limit set in the second
    // case.
    opts.mod = std::string(4000, 'm');  // more than a small file may hold
    struct Case {
        const char* what;
        std::string path;
        std::string reason;
        std::function<void()> before, after;
    };
    // The current file-size limit is kept so the case can give it back afterwards.
    rlimit was{};
    getrlimit(RLIMIT_FSIZE, &was);
    const Case cases[] = {
        {"a folder that is a file", dir / "file/zmarlo.conf", "Not a directory", [] {}, [] {}},
        {"a disk that takes no more", dir / "full/zmarlo.conf", "File too large",
         [&] {
             // SIGXFSZ is ignored so that writing past the limit fails with EFBIG, "File too
             // large", instead of ending the test process.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = was;
             small.rlim_cur = 1000;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             setrlimit(RLIMIT_FSIZE, &was);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
        {"a folder not the player's to write", dir / "locked/zmarlo.conf", "Permission denied",
         [&] { fs::permissions(dir.path / "locked", fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(dir.path / "locked", fs::perms::owner_all); }},
    };
    // An empty file named "file" makes file/zmarlo.conf's parent a non-folder, giving ENOTDIR.
    dir.write("file", {});
    // Both folders hold the old text so the test can check that a failed save leaves it whole.
    for (const char* folder : {"full", "locked"}) {
        fs::create_directories(dir.path / folder);
        dir.write(std::string(folder) + "/zmarlo.conf", std::vector<uint8_t>(old_text.begin(), old_text.end()));
    }
    for (const Case& c : cases) {
        if (c.reason == "Permission denied" && ::geteuid() == 0) continue;  // root writes anywhere
        std::string error;
        // Each case's change is undone right after the save and before any check, so later cases
        // and tests start from the usual limit and permissions.
        c.before();
        const bool saved = app::save_settings(c.path, opts, error);
        c.after();
        EXPECT_FALSE(saved) << c.what;
        // The reason is the system's text for the error, and the path is the settings file, not
        // the one written beside it.
        EXPECT_EQ(error, "cannot write " + c.path + ": " + c.reason) << c.what;
        // In the first case the parent is a file, so there is no old text to compare.
        if (fs::is_directory(fs::path(c.path).parent_path())) {
            EXPECT_EQ(file_text(c.path), old_text) << c.what;
            EXPECT_FALSE(fs::exists(c.path + ".new")) << c.what;
        }
    }
}

TEST(Settings, EverySettingOfTheTableIsSavedOnlyWhenChangedAndReadsBackAsSaved) {
    app::options changed;
    changed.fullscreen = true;
    changed.window_w = 800;
    changed.window_h = 600;
    changed.fps = 50;
    changed.nosound = true;
    changed.scaling = ScaleMode::whole;
    changed.volume = 40;
    // Every key is cleared and only two are set, so each action's keys differ from its defaults.
    for (auto& keys : changed.keys) keys = {};
    platform::key_from_name("Alt+F", changed.keys[static_cast<int>(platform::Action::fullscreen)][0]);
    platform::key_from_name("Q", changed.keys[static_cast<int>(platform::Action::fire)][1]);
    changed.pad = {3, 2, 6, 7, 15};
    changed.mod = "towers";
    // From an empty text, updated_settings appends one line for each setting that differs from its
    // default.
    const std::string text = app::updated_settings("", changed);
    // Each setting once, at the end, since each differs from its default.
    for (const auto& s : app::named_settings())
        EXPECT_NE(text.find(s.name + " = " + app::setting_text(s, changed) + "\n"), std::string::npos) << s.name;
    // Counting the newlines shows no setting is written twice and nothing else is added.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(app::named_settings().size()));
    app::options back;
    std::vector<std::string> warnings;
    app::parse_settings(text, "z.conf", back, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // Each setting is compared through setting_text, so the file form of every value survives the
    // round trip.
    for (const auto& s : app::named_settings()) EXPECT_EQ(app::setting_text(s, back), app::setting_text(s, changed)) << s.name;
    EXPECT_EQ(app::updated_settings("", app::options{}), "");  // the defaults add nothing
}

// For each setting that is also an option, the option and the file value must give the same
// setting_text; its help line starts with two spaces and the option, and appears in usage.
TEST(Settings, TheSettingsThatAreOptionsReadTheSameOnTheCommandLineAndHaveTheirHelpLine) {
    struct Case {
        const char* setting;
        std::vector<const char*> args;  // the option and its value
        const char* value;              // the same in the file
    };
    const Case cases[] = {
        {"fullscreen", {"--fullscreen"}, "yes"},       {"sound", {"--nosound"}, "off"},
        {"fps", {"--fps", "0"}, "0"},                  {"window", {"--window", "640x480"}, "640x480"},
        {"scaling", {"--scaling", "whole"}, "whole"},
    };
    for (const Case& c : cases) {
        const app::named_setting* s = app::find_setting(c.setting);
        ASSERT_NE(s, nullptr) << c.setting;
        std::vector<const char*> argv = {"zmarlo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        app::options from_line, from_file;
        std::string error;
        ASSERT_TRUE(app::parse_options(static_cast<int>(argv.size()), argv.data(), from_line, error)) << error;
        ASSERT_TRUE(app::read_setting(*s, c.value, from_file, error)) << error;
        EXPECT_EQ(app::setting_text(*s, from_line), app::setting_text(*s, from_file)) << c.setting;
        const std::string help = app::option_help(c.setting);
        EXPECT_EQ(help.rfind(std::string("  ") + c.args[0] + " ", 0), 0u) << help;
        EXPECT_NE(std::string(app::usage()).find(help), std::string::npos) << help;
    }
}

TEST(Settings, TheCommandLineWinsOverTheFile) {
    app::options base;
    std::vector<std::string> warnings;
    // The file sets four values; the command line below names three of them and leaves sound
    // alone.
    app::parse_settings("fullscreen = yes\nfps = 50\nscaling = whole\nsound = off\n", "z.conf", base, warnings);
    const char* argv[] = {"zmarlo", "--fps", "70", "--window", "640x480", "--scaling", "sharp"};
    app::options opts;
    std::string error;
    ASSERT_TRUE(app::parse_options(7, argv, opts, error, base)) << error;
    EXPECT_EQ(opts.fps, 70);
    EXPECT_FALSE(opts.fullscreen);  // a window size asks for a window
    EXPECT_EQ(opts.window_w, 640);
    EXPECT_EQ(opts.window_h, 480);
    // The command line's sharp replaces the file's whole.
    EXPECT_EQ(opts.scaling, ScaleMode::sharp);
    EXPECT_TRUE(opts.nosound);  // not named on the command line: the file's
}

TEST(Settings, TheFileLivesInTheConfigFolder) {
    const char* old_config = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old_config ? old_config : "";
    // An absolute XDG_CONFIG_HOME is used as it is, with zmarlo/zmarlo.conf under it.
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(app::settings_path(), "/somewhere/config/zmarlo/zmarlo.conf");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not trusted: HOME's .config instead
    const char* home = std::getenv("HOME");
    // The fallback is only checked when HOME is set and absolute.
    if (home && home[0] == '/') {
        EXPECT_EQ(app::settings_path(), std::string(home) + "/.config/zmarlo/zmarlo.conf");
    }
    // Puts the variable back as it was, unsetting it if it was not set before.
    if (old_config) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
