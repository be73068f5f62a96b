// The keyboard's one table of keys: every key once, names that cannot be mistaken for one another, and a menu
// reading the key bytes as the setup screen does.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using platform::MenuMove;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

TEST(KeyTable, EveryKeyOnceAndEveryNameOnce) {
    std::set<std::pair<int, bool>> places;
    std::set<std::string> script_names, setting_names;
    for (const platform::PcKey& k : platform::pc_keys()) {
        const std::string what = k.setting.empty() ? std::string(k.script) : std::string(k.setting);
        EXPECT_TRUE(places.insert({k.make, k.extended}).second) << what << " shares its make code";
        EXPECT_TRUE(k.make > 0 && k.make < 0x80) << what;
        EXPECT_FALSE(k.setting.empty()) << "make " << int(k.make);
        // The settings file reads names in any case and separates keys with commas.
        for (std::string_view n : {k.setting, k.also}) {
            if (n.empty()) continue;
            EXPECT_TRUE(setting_names.insert(lower(n)).second) << n;
            EXPECT_EQ(n.find(','), std::string_view::npos) << n;
        }
        // A script line is words: a script name is one word, in lower case.
        if (!k.script.empty()) {
            EXPECT_TRUE(script_names.insert(std::string(k.script)).second) << k.script;
            EXPECT_EQ(lower(k.script), k.script);
            EXPECT_EQ(k.script.find(' '), std::string_view::npos) << k.script;
        }
        EXPECT_EQ(platform::pc_key({k.make, k.extended}), &k);
    }
    EXPECT_EQ(platform::pc_key({0x5E, true}), nullptr);
    EXPECT_EQ(platform::pc_key({0x48, false})->setting, "Keypad 8");
}

// The usage text lists every key a script can name, ranges such as kp0-kp9 and a-z counting for their keys.
TEST(KeyTable, TheUsageListsEveryScriptName) {
    std::set<std::string> listed;
    std::istringstream words(platform::key_names());
    for (std::string w; words >> w;) {
        if (w == "kp0-kp9") for (char c = '0'; c <= '9'; ++c) listed.insert(std::string("kp") + c);
        else if (w == "a-z") for (char c = 'a'; c <= 'z'; ++c) listed.insert(std::string(1, c));
        else if (w == "0-9") for (char c = '0'; c <= '9'; ++c) listed.insert(std::string(1, c));
        else if (w == "f1-f10") for (int f = 1; f <= 10; ++f) listed.insert("f" + std::to_string(f));
        else listed.insert(w);
    }
    std::set<std::string> named;
    for (const platform::PcKey& k : platform::pc_keys())
        if (!k.script.empty()) named.insert(std::string(k.script));
    EXPECT_EQ(listed, named);
}

struct Pressed {
    uint8_t make;
    bool extended, alt;
    MenuMove menu;
    bool operator==(const Pressed&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pressed& p) {
    return out << std::hex << int(p.make) << (p.extended ? " grey" : "") << (p.alt ? " alt" : "") << " move "
               << int(p.menu);
}

// The presses a menu sees in a stream of key bytes.
std::vector<Pressed> presses(const std::vector<uint8_t>& bytes, bool& e0, bool& alt) {
    std::vector<Pressed> out;
    for (uint8_t b : bytes) {
        platform::PressedKey p;
        if (platform::read_key_byte(b, e0, alt, p)) out.push_back({p.key.make, p.key.extended, p.alt, p.menu});
    }
    return out;
}

TEST(KeyTable, AMenuReadsPressesFromTheKeyBytes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<Pressed> seen;
    } const cases[] = {
        {"the grey arrows and the keypad's move alike",
         {0xE0, 0x48, 0xE0, 0xC8, 0x48, 0xC8, 0xE0, 0x4B, 0x4D, 0x50},
         {{0x48, true, false, MenuMove::up}, {0x48, false, false, MenuMove::up},
          {0x4B, true, false, MenuMove::left}, {0x4D, false, false, MenuMove::right},
          {0x50, false, false, MenuMove::down}}},
        {"both Enters choose, Escape goes back",
         {0x1C, 0xE0, 0x1C, 0x01},
         {{0x1C, false, false, MenuMove::choose}, {0x1C, true, false, MenuMove::choose},
          {0x01, false, false, MenuMove::back}}},
        {"Delete clears, the keypad's dot does not",
         {0xE0, 0x53, 0x53, 0x0E},
         {{0x53, true, false, MenuMove::clear}, {0x53, false, false, MenuMove::none},
          {0x0E, false, false, MenuMove::clear}}},
        {"a key held with either Alt; Alt itself is a press without it",
         {0x38, 0x1C, 0xB8, 0x1C, 0xE0, 0x38, 0x58, 0xE0, 0xB8, 0x58},
         {{0x38, false, false, MenuMove::none}, {0x1C, false, true, MenuMove::choose},
          {0x1C, false, false, MenuMove::choose}, {0x38, true, false, MenuMove::none},
          {0x58, false, true, MenuMove::none}, {0x58, false, false, MenuMove::none}}},
        {"a code no key sends is still a press", {0xE0, 0x2A, 0x7F}, {{0x2A, true, false, MenuMove::none},
                                                                      {0x7F, false, false, MenuMove::none}}},
    };
    for (const Case& c : cases) {
        bool e0 = false, alt = false;
        EXPECT_EQ(presses(c.bytes, e0, alt), c.seen) << c.what;
    }
    // The prefix waits for the next byte, however the stream is cut.
    bool e0 = false, alt = false;
    EXPECT_TRUE(presses({0xE0}, e0, alt).empty());
    EXPECT_EQ(presses({0x50}, e0, alt), (std::vector<Pressed>{{0x50, true, false, MenuMove::down}}));
}

}  // namespace
