// The player's keys on their way to the game: a bound key sends the action's own byte, an action's old keys
// go quiet, every other key (and every key under the defaults) sends what it always sent.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/platform.h"

namespace {

using platform::Action;
using platform::BoundKey;
using platform::KeyCode;

BoundKey named(std::string_view name) {
    BoundKey k;
    EXPECT_TRUE(platform::key_from_name(name, k)) << name;
    return k;
}

KeyCode code(std::string_view name) {
    const BoundKey k = named(name);
    return {k.make, k.extended};
}

struct PlayerKeys : ::testing::Test {
    void TearDown() override { platform::set_bindings(platform::default_bindings()); }
};

TEST_F(PlayerKeys, UnderTheDefaultsEveryKeySendsItself) {
    platform::set_bindings(platform::default_bindings());
    for (int e = 0; e < 2; ++e)
        for (int m = 1; m < 128; ++m) {
            const KeyCode k = platform::bound_game_key({static_cast<uint8_t>(m), e == 1});
            EXPECT_EQ(k.make, m);
            EXPECT_EQ(k.extended, e == 1);
        }
}

TEST_F(PlayerKeys, ABoundKeySendsTheActionsByteAndItsOldKeysGoQuiet) {
    platform::Bindings b = platform::default_bindings();
    b[static_cast<int>(Action::fire)] = {named("Left Ctrl"), {}};
    b[static_cast<int>(Action::walk_left)] = {named("Left"), named("Z")};  // keeps the grey key, not the keypad's
    b[static_cast<int>(Action::pause)] = {named("Space"), {}};            // fire's old key, given to pause
    platform::set_bindings(b);
    struct Case {
        const char* key;
        uint8_t make;
        bool extended;
    } const cases[] = {
        {"Left Ctrl", 0x39, false},  // fire
        {"Space", 0x19, false},      // pause
        {"P", 0, false},             // pause's old key
        {"Left", 0x4B, true},        // one of walk left's own: its bytes as they were, 0E0h and all
        {"Z", 0x4B, false},
        {"Keypad 4", 0, false},
        {"Right Ctrl", 0x1D, true},  // untouched keys send themselves
        {"Keypad 6", 0x4D, false},
        {"Y", 0x15, false},
    };
    for (const Case& c : cases) {
        const KeyCode k = platform::bound_game_key(code(c.key));
        EXPECT_EQ(k.make, c.make) << c.key;
        if (k.make) {
            EXPECT_EQ(k.extended, c.extended) << c.key;
        }
    }
}

TEST_F(PlayerKeys, WindowKeysNeedTheirAltAndKeyNamesReadBack) {
    const KeyCode enter = code("Enter"), f12 = code("F12");
    EXPECT_TRUE(platform::is_window_action(enter, true, Action::fullscreen));
    EXPECT_FALSE(platform::is_window_action(enter, false, Action::fullscreen));
    EXPECT_TRUE(platform::is_window_action(f12, false, Action::screenshot));
    EXPECT_TRUE(platform::is_window_action(f12, true, Action::screenshot));
    EXPECT_EQ(platform::key_name(named("alt+keypad enter")), "Alt+Keypad Enter");

    // Every key the keyboard can send has a name that reads back as that key.
    for (int e = 0; e < 2; ++e)
        for (int m = 1; m < 0x5E; ++m) {
            const BoundKey k{static_cast<uint8_t>(m), e == 1, false};
            const std::string name = platform::key_name(k);
            BoundKey back;
            if (!platform::key_from_name(name, back)) continue;  // a code no key sends
            EXPECT_EQ(back, k) << name;
            EXPECT_EQ(name.find(','), std::string::npos) << name;  // the file separates keys with commas
        }
    BoundKey none;
    EXPECT_FALSE(platform::key_from_name("F13", none));
    EXPECT_FALSE(platform::key_from_name("Left Ctrl!", none));
    EXPECT_FALSE(platform::key_from_name("Alt+", none));
}

// A key of two actions does one: the window's before the game's, the first of each. The window's own test
// (is_window_action) and what the game gets (bound_game_key) agree with the answer warnings give.
TEST_F(PlayerKeys, AKeyOfTwoActionsDoesTheOneTheWindowGivesItTo) {
    struct Case {
        std::vector<std::pair<Action, const char*>> bound;  // over the defaults
        const char* key;
        int action;  // -1: none
    };
    const int none = -1, fire = static_cast<int>(Action::fire), pause = static_cast<int>(Action::pause),
              jump = static_cast<int>(Action::jump), fullscreen = static_cast<int>(Action::fullscreen),
              screenshot = static_cast<int>(Action::screenshot);
    const Case cases[] = {
        {{}, "Space", fire},
        {{}, "Alt+Space", fire},  // the game's keys go with Alt held as without
        {{}, "Alt+Enter", fullscreen},
        {{}, "Enter", none},
        {{{Action::fullscreen, "Space"}}, "Space", fullscreen},
        {{{Action::fullscreen, "Space"}, {Action::screenshot, "Space"}}, "Space", fullscreen},
        {{{Action::screenshot, "Space"}}, "Alt+Space", screenshot},
        {{{Action::fullscreen, "Alt+P"}}, "P", pause},
        {{{Action::fullscreen, "Alt+P"}}, "Alt+P", fullscreen},
        {{{Action::jump, "P"}}, "P", jump},
        {{{Action::jump, "P"}}, "Up", none},  // jump's old key
    };
    for (const Case& c : cases) {
        platform::Bindings b = platform::default_bindings();
        for (const auto& [action, key] : c.bound) b[static_cast<int>(action)] = {named(key), {}};
        platform::set_bindings(b);
        const BoundKey k = named(c.key);
        EXPECT_EQ(platform::action_of_key(b, k), c.action) << c.key;
        for (const int window : {fullscreen, screenshot})
            EXPECT_EQ(platform::is_window_action({k.make, k.extended}, k.alt, static_cast<Action>(window)),
                      c.action == window)
                << c.key;
        if (c.action >= 0 && c.action < fullscreen) {
            EXPECT_EQ(platform::bound_game_key({k.make, k.extended}).make, platform::action_info(c.action).game_byte)
                << c.key;
        }
    }
}

// While the setup screen waits for a key, the window's keys are answers, not actions.
TEST_F(PlayerKeys, CapturingKeysStopsTheWindowsActions) {
    const KeyCode enter = code("Enter"), f12 = code("F12");
    platform::capture_keys(true);
    EXPECT_FALSE(platform::is_window_action(f12, false, Action::screenshot));
    EXPECT_FALSE(platform::is_window_action(enter, true, Action::fullscreen));
    platform::capture_keys(false);
    EXPECT_TRUE(platform::is_window_action(f12, false, Action::screenshot));
    EXPECT_TRUE(platform::is_window_action(enter, true, Action::fullscreen));
}

}  // namespace
