// The setup screen, worked with keys on the virtual clock as a player would, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "app/setup_screen.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

// The text console's 80 x 25 cells: a character and its colour each.
using screen = std::vector<uint16_t>;
screen console() { return screen(platform::console_cells(), platform::console_cells() + 80 * 25); }

// A line of a screen without the colours.
std::string line(const screen& s, int y) {
    std::string text;
    for (int x = 0; x < 80; ++x) text += static_cast<char>(s[y * 80 + x] & 0xFF);
    return text;
}
uint8_t colour(const screen& s, int x, int y) { return static_cast<uint8_t>(s[y * 80 + x] >> 8); }

std::string trimmed(std::string line) {
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SetupScreen : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir / "zmarlo/zmarlo.conf";
        platform::set_data_dir(ZM_DATA_DIR);
    }
    void TearDown() override {
        platform::set_poll_hook(nullptr);
        platform::set_data_dir("");
        platform::set_bindings(platform::default_bindings());
        platform::set_pad_settings({});
        platform::set_device_volume(100);
    }

    // Runs the screen over settings, pressing the keys (by the names the screen shows: "Up", "Enter",
    // "Left Ctrl", "Alt+F") one every 20 ms of the virtual clock. Before each key the whole screen is kept
    // in `seen`, so seen[i] is what the player saw when pressing keys[i]. A screen still open a minute
    // after the last key stops the test.
    app::setup_end run(app::options& settings, const std::vector<std::string>& keys) {
        return run_with(settings, {}, keys);
    }
    app::setup_end run_with(app::options& settings, const std::vector<app::mod_info>& mods,
                            const std::vector<std::string>& keys) {
        seen.clear();
        f12_shoots.clear();
        std::size_t next = 0;
        const uint64_t base = platform::milliseconds();
        platform::set_poll_hook([&, base] {
            const uint64_t t = platform::milliseconds() - base;
            if (t > 60000 + 20 * keys.size()) platform::runtime_error(99);
            if (next >= keys.size() || t < 20 * (next + 1)) return;
            seen.push_back(console());
            f12_shoots.push_back(platform::is_window_action({0x58, false}, false, platform::Action::screenshot));
            platform::BoundKey k;
            if (!platform::key_from_name(keys[next], k)) ADD_FAILURE() << "no key " << keys[next];
            ++next;
            if (k.alt) platform::host_key_down(0x38, false);
            platform::host_key_down(k.make, k.extended);
            platform::host_key_up(k.make, k.extended);
            if (k.alt) platform::host_key_up(0x38, false);
        });
        const app::setup_end end = app::run_setup_screen(settings, path, mods);
        platform::set_poll_hook(nullptr);
        EXPECT_EQ(next, keys.size()) << "the screen ended before its last key";
        return end;
    }

    zm_test::TempDir dir;
    std::string path;
    std::vector<screen> seen;
    std::vector<bool> f12_shoots;  // whether F12 took a screenshot when keys[i] was pressed
};

constexpr uint8_t chosen = 0x70;  // the item the player is on

// The menu: the arrows go round, Escape goes to "Quit without saving" and leaves from there, a page's Escape
// comes back to its own item; nothing is written.
TEST_F(SetupScreen, TheMenuGoesRoundAndEscapeLeavesFromQuitWithoutSaving) {
    app::options settings;
    settings.nosound = true;
    const auto end = run(settings, {"Up", "Down", "Down", "Down", "Enter", "Escape", "Down", "Escape", "Escape"});
    EXPECT_EQ(end, app::setup_end::quit);
    ASSERT_EQ(seen.size(), 9u);
    auto on = [&](std::size_t i, const char* item, int y) {
        EXPECT_EQ(trimmed(line(seen[i], y).substr(27, 26)), item) << "before key " << i;
        EXPECT_EQ(colour(seen[i], 30, y), chosen) << "before key " << i;
    };
    on(0, "Controls", 7);
    on(1, "Quit without saving", 15);  // up from the first item: the last
    on(2, "Controls", 7);
    on(4, "Sound", 9);
    EXPECT_EQ(trimmed(line(seen[5], 5)), "\xC9" + std::string(17, '\xCD') + " Sound " + std::string(18, '\xCD') + "\xBB");
    EXPECT_EQ(trimmed(line(seen[5], 24)), "\x18\x19 choose   \x1B\x1A or Enter: change   Esc: back");
    on(6, "Sound", 9);  // back from the page, on its item
    on(8, "Quit without saving", 15);
    EXPECT_NE(line(seen[0], 21).find("Settings: " + path), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A display value changed with the arrows, then "Save and quit": the file has it, and so has the caller.
TEST_F(SetupScreen, ADisplayValueChangedIsShownAndSaved) {
    app::options settings;
    settings.nosound = true;
    settings.fps = 100;  // not one of the screen's: the next step goes to the default
    const auto end = run(settings, {"Down", "Down", "Down", "Enter", "Down", "Right", "Down", "Down", "Left", "Left",
                                    "Escape", "Down", "Down", "Down", "Enter"});
    EXPECT_EQ(end, app::setup_end::quit);
    auto value = [&](std::size_t i, int y) { return trimmed(line(seen[i], y).substr(38, 23)); };
    EXPECT_EQ(trimmed(line(seen[5], 8).substr(19, 19)), "Window size");
    EXPECT_EQ(value(5, 8), "1280 x 960");
    EXPECT_EQ(value(6, 8), "1600 x 1200");
    EXPECT_EQ(colour(seen[6], 40, 8), chosen);
    EXPECT_EQ(value(8, 10), "100");
    EXPECT_EQ(value(9, 10), "35 (the game's)");
    EXPECT_EQ(value(10, 10), "As fast as it goes");
    EXPECT_EQ(settings.window_w, 1600);
    EXPECT_EQ(settings.window_h, 1200);
    EXPECT_EQ(settings.fps, 0);
    const std::string file = read_file(path);
    EXPECT_NE(file.find("\nwindow = 1600x1200\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\nfps = 0\n"), std::string::npos) << file;
    EXPECT_NE(file.find("# Frames a second"), std::string::npos) << file;  // a new file has the comments
}

// A key another action has: the screen asks; Escape leaves both as they were, Enter moves the key.
TEST_F(SetupScreen, AKeyInUseElsewhereIsMovedOnlyWhenThePlayerSaysSo) {
    app::options settings;
    settings.nosound = true;
    const std::vector<std::string> to_fire = {"Enter", "Down", "Down", "Down", "Down", "Down", "Down"};
    std::vector<std::string> keys = to_fire;
    for (const char* k : {"Enter", "P", "Escape", "Enter", "P", "Enter", "Escape", "Down", "Down", "Down", "Down",
                          "Down", "Enter"})
        keys.push_back(k);
    ASSERT_EQ(run(settings, keys), app::setup_end::play);
    const std::size_t asked = to_fire.size() + 1, question = asked + 1, left = asked + 2, moved = asked + 5;
    EXPECT_EQ(trimmed(line(seen[asked], 22)), "Press the new key for Fire (Esc: leave it as it is)");
    EXPECT_EQ(colour(seen[asked], 31, 9), 0x4F);  // the key being set, in red
    EXPECT_EQ(trimmed(line(seen[question], 22)), "P is a key of Pause. Enter: give it to Fire instead. Esc: leave it.");
    EXPECT_EQ(trimmed(line(seen[question], 24)), "Enter: give the key   Esc: leave it");
    EXPECT_EQ(trimmed(line(seen[left], 9)), "\xBA  Fire                  Space                                     \xBA");
    EXPECT_EQ(trimmed(line(seen[left], 10)), "\xBA  Pause                 P                                         \xBA");
    EXPECT_EQ(trimmed(line(seen[moved], 22)), "P is now a key of Fire only.");
    EXPECT_EQ(trimmed(line(seen[moved], 9)), "\xBA  Fire                  P                                         \xBA");
    EXPECT_EQ(trimmed(line(seen[moved], 10)), "\xBA  Pause                                                           \xBA");
    platform::BoundKey p;
    platform::key_from_name("P", p);
    EXPECT_EQ(settings.keys[static_cast<int>(platform::Action::fire)], (platform::ActionKeys{p, {}}));
    EXPECT_EQ(settings.keys[static_cast<int>(platform::Action::pause)], platform::ActionKeys{});
    const std::string file = read_file(path);
    EXPECT_NE(file.find("\nkey.fire = P\nkey.pause = none\n"), std::string::npos) << file;
    // "Save and play" gave the game the player's keys.
    EXPECT_EQ(platform::bindings(), settings.keys);
}

// Asked for a key, the screen takes any key the settings can name: Alt with a key for the window's actions,
// an Alt key alone, the window's own keys (F12 takes no screenshot then, and does again afterwards).
TEST_F(SetupScreen, AnyKeyCanBeGivenWithAltOrAloneAndTheWindowsKeysToo) {
    struct Case {
        platform::Action action;
        const char* pressed;
        const char* bound;  // the action's first key after
        bool taken = false; // another action's key: Enter gives it
    };
    const Case cases[] = {
        {platform::Action::fullscreen, "Alt+F", "Alt+F"},
        {platform::Action::screenshot, "Alt+Enter", "Alt+Enter", true},
        {platform::Action::fullscreen, "F12", "F12", true},
        {platform::Action::screenshot, "F12", "F12"},
        {platform::Action::fire, "Left Alt", "Left Alt"},
        {platform::Action::fire, "Alt+F", "F"},  // the game takes its keys alone
    };
    for (const Case& c : cases) {
        const int a = static_cast<int>(c.action);
        app::options settings;
        settings.nosound = true;
        std::vector<std::string> keys = {"Enter"};
        keys.insert(keys.end(), a, "Down");
        const std::size_t asked = keys.size();
        // Ask, answer, back to the menu, "Save and quit".
        for (const char* k : {"Enter", c.pressed, "Escape", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"})
            keys.push_back(k);
        if (c.taken) keys.insert(keys.begin() + static_cast<long>(asked) + 2, "Enter");
        ASSERT_EQ(run(settings, keys), app::setup_end::quit) << c.pressed;
        EXPECT_TRUE(f12_shoots[asked]) << c.pressed;        // on the row: F12 is the screenshot
        EXPECT_FALSE(f12_shoots[asked + 1]) << c.pressed;   // asked: F12 is an answer
        EXPECT_TRUE(f12_shoots[asked + 2]) << c.pressed;    // answered
        platform::BoundKey wanted;
        ASSERT_TRUE(platform::key_from_name(c.bound, wanted));
        EXPECT_EQ(settings.keys[a][0], wanted) << c.pressed << " gave " << platform::key_name(settings.keys[a][0]);
        const std::string file = read_file(path);
        if (settings.keys[a] != platform::default_bindings()[a]) {
            EXPECT_NE(file.find("\nkey." + std::string(platform::action_info(a).setting) + " = " + c.bound),
                      std::string::npos)
                << c.pressed << ": " << file;
        }
        std::filesystem::remove(path);
    }
}

// "Quit without saving" after changes: the file and the caller's settings stay as they were.
TEST_F(SetupScreen, QuitWithoutSavingWritesNothing) {
    const std::string text = "# mine\nvolume = 50   # quieter\ncolour = mauve\n";
    std::filesystem::create_directories(dir / "zmarlo");
    dir.write("zmarlo/zmarlo.conf", std::vector<uint8_t>(text.begin(), text.end()));
    app::options settings;
    std::vector<std::string> warnings;
    app::load_settings(path, settings, warnings);
    settings.nosound = true;
    const app::options before = settings;
    const auto end = run(settings, {"Down", "Down", "Enter", "Down", "Left", "Left", "Escape", "Escape", "Enter"});
    EXPECT_EQ(end, app::setup_end::quit);
    EXPECT_EQ(trimmed(line(seen[6], 8).substr(58, 3)), "40%");  // the volume was changed on the screen
    EXPECT_EQ(read_file(path), text);
    EXPECT_EQ(settings.volume, before.volume);
}

// A file that cannot be written: the screen says so and stays, and the settings are not taken.
TEST_F(SetupScreen, ASaveThatFailsIsShownAndTheScreenStays) {
    dir.write("file", {});
    path = dir / "file/zmarlo.conf";  // a folder cannot be made under a file
    app::options settings;
    settings.nosound = true;
    const auto end = run(settings, {"Down", "Down", "Down", "Enter", "Enter", "Escape", "Down", "Down", "Down",
                                    "Enter", "Down", "Enter"});
    EXPECT_EQ(end, app::setup_end::quit);
    EXPECT_EQ(trimmed(line(seen[10], 22)), "Not saved: cannot write " + path + ": Not a directory");
    EXPECT_FALSE(settings.fullscreen);

    // A path too long for the line leaves room for the reason.
    const std::string folder = std::string(60, 'f');
    dir.write(folder, {});
    path = dir / (folder + "/zmarlo.conf");
    run(settings, {"Down", "Down", "Down", "Down", "Down", "Down", "Enter", "Down", "Enter"});
    EXPECT_EQ(trimmed(line(seen[7], 22)), "Not saved: cannot write the settings file: Not a directory");
}

// The Mods page lists None and the mods found with their words; Enter chooses one, ticked, and the file
// gets it when saved.
TEST_F(SetupScreen, TheModsPageListsTheModsFoundAndEnterChoosesOne) {
    std::vector<app::mod_info> mods(2);
    mods[0] = {"towers", "/mods/towers", "The Towers", "Ann", "Up and up.", {"zmarlo.gmp", "ric1.voc"}};
    mods[1] = {"caves", "/mods/caves", "", "", "", {"dash.pcx"}};
    app::options settings;
    settings.nosound = true;
    settings.mod = "caves";
    seen.clear();
    const auto end = run_with(settings, mods, {"Down", "Down", "Down", "Down", "Enter", "Down", "Enter", "Escape",
                                               "Down", "Down", "Enter"});
    EXPECT_EQ(end, app::setup_end::quit);
    const screen& opened = seen[5];  // on None
    EXPECT_EQ(trimmed(line(opened, 2)), "\xC9" + std::string(32, '\xCD') + " Mods " + std::string(32, '\xCD') + "\xBB");
    EXPECT_EQ(trimmed(line(opened, 4).substr(6, 46)), "None (the game's own data)");
    EXPECT_EQ(colour(opened, 9, 4), chosen);
    EXPECT_EQ(trimmed(line(opened, 5).substr(6)), "The Towers (towers)                         Ann                    \xBA");
    EXPECT_EQ(line(opened, 6).substr(6, 9), "\xFE caves  ");  // the mod the file has, marked
    const screen& on_towers = seen[6];
    EXPECT_EQ(trimmed(line(on_towers, 18)), "Up and up.");
    EXPECT_EQ(trimmed(line(on_towers, 19)), "Replaces: zmarlo.gmp, ric1.voc");
    EXPECT_EQ(trimmed(line(on_towers, 20)), "Folder: /mods/towers");
    const screen& chose = seen[7];
    EXPECT_EQ(line(chose, 5).substr(6, 1), "\xFE");
    EXPECT_EQ(line(chose, 6).substr(6, 1), " ");
    EXPECT_EQ(trimmed(line(chose, 22)), "The mod towers from the next game on.");
    EXPECT_EQ(settings.mod, "towers");
    EXPECT_NE(read_file(path).find("\nmod = towers\n"), std::string::npos) << read_file(path);
}

}  // namespace
