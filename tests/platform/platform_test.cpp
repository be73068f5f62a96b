// The platform layer's own promises: DOS error numbers, the exit chain order, key bytes, pacing.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/platform.h"
#include "test_support.h"

namespace {

// Same helper as in the files tests: it writes into the shared folder in the temp directory and
// returns the path once the file is closed.
std::string temp_file(const std::string& name, const std::string& bytes) {
    auto dir = std::filesystem::temp_directory_path() / "zmarlo_platform_test";
    std::filesystem::create_directories(dir);
    auto path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Each failing open maps its cause to a DOS number: no such folder, no such file in an existing
// folder, and a folder where a file is expected; none of them leaves the File open.
TEST(Files, OpenReportsDosErrorNumbers) {
    platform::File f;
    EXPECT_EQ(f.open("/nonexistent-zmarlo-dir/x.gmp"), platform::dos::path_not_found);
    auto existing = temp_file("a.bin", "abc");
    auto dir = std::filesystem::path(existing).parent_path().string();
    EXPECT_EQ(f.open(dir + "/missing.bin"), platform::dos::file_not_found);
    EXPECT_EQ(f.open(dir), platform::dos::access_denied);
    EXPECT_FALSE(f.is_open());
}

// read_exact fails on fewer bytes than asked for, read returns how many it got, and eof becomes
// true only once the position reaches the size.
TEST(Files, ReadsCountPositionAndEnd) {
    platform::File f;
    ASSERT_EQ(f.open(temp_file("b.bin", "hello")), 0);
    EXPECT_EQ(f.size(), 5);
    char buf[8] = {};
    EXPECT_EQ(f.read_exact(buf, 2), 0);
    EXPECT_EQ(f.position(), 2);
    EXPECT_FALSE(f.eof());
    std::size_t got = 0;
    EXPECT_EQ(f.read(buf, 8, got), 0);
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(f.seek(1), 0);
    EXPECT_EQ(f.read_exact(buf, 5), platform::dos::disk_read_error);  // only 4 bytes are left
    f.close();
    EXPECT_EQ(f.read(buf, 1, got), platform::dos::file_not_open);
}

// runtime_error runs the exit handlers newest first and then throws Halted with its code; the
// handlers are taken out of the chain as it runs, so a later run_exit_chain finds nothing to run.
TEST(Ending, ChainRunsNewestFirstBeforeTheStopIsReported) {
    std::vector<int> order;
    platform::add_exit_handler([&] { order.push_back(1); });
    platform::add_exit_handler([&] { order.push_back(2); });
    try {
        platform::runtime_error(100);
        // runtime_error never returns, so reaching this line fails the test.
        FAIL() << "runtime_error returned";
    } catch (const platform::Halted& h) {
        EXPECT_EQ(h.exit_code, 100);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    platform::run_exit_chain();  // already empty: nothing runs twice
    EXPECT_EQ(order.size(), 2u);

    // A stop inside a handler (the display lost while the chain gives it back) runs the rest once, not again.
    order.clear();
    platform::add_exit_handler([&] { order.push_back(1); });
    // This handler stops again while the chain is being run; the Halted that arrives carries its
    // code 5 in place of halt's 0, and handler 1 still runs exactly once.
    platform::add_exit_handler([&] {
        order.push_back(2);
        platform::runtime_error(5);
    });
    try {
        platform::halt(0);
    } catch (const platform::Halted& h) {
        EXPECT_EQ(h.exit_code, 5);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

// A backend with a window, as far as the stop can tell: it notes the message box it is asked for.
class Windowed final : public platform::System {
public:
    // log_ refers to the test's own vector, so that vector must outlive this backend; headless
    // returning false is what makes a stop call show_error.
    explicit Windowed(std::vector<std::string>& log) : log_(log) {}
    void show_graphics(const uint8_t*, const uint8_t*) override {}
    void show_text(const uint16_t*, int, int) override {}
    void pump_events() override {}
    bool headless() const override { return false; }
    void show_error(const std::string& line) override { log_.push_back("box: " + line); }

private:
    std::vector<std::string>& log_;
};

TEST(Ending, AStopInAWindowShowsItsLineInABoxAfterTheChain) {
    std::vector<std::string> log;
    // The same stop runs once with this windowed backend and once headless: the chain runs first
    // either way, and the box follows only with a window. Each pass ends back on the headless
    // backend.
    for (const bool window : {true, false}) {
        log.clear();
        if (window) {
            ASSERT_TRUE(platform::init(std::make_unique<Windowed>(log)));
        }
        platform::add_exit_handler([&] { log.push_back("chain"); });
        try {
            platform::runtime_error(100, "/nonexistent/zmarlo.gmp");
        } catch (const platform::Halted& h) {
            const std::vector<std::string> expected =
                window ? std::vector<std::string>{"chain", "box: " + h.message} : std::vector<std::string>{"chain"};
            EXPECT_EQ(log, expected);
        }
        ASSERT_TRUE(platform::init(platform::Backend::headless));
    }
    log.clear();
    ASSERT_TRUE(platform::init(std::make_unique<Windowed>(log)));
    // halt(0) still throws Halted and runs the chain, but it shows no box.
    EXPECT_THROW(platform::halt(0), platform::Halted);  // a plain end is no error
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(platform::init(platform::Backend::headless));
}

// The box's text: what went wrong first, then lines that fit, paths alone on theirs, and nothing of the line lost.
TEST(Ending, TheBoxWrapsTheStopsLineIntoLinesThatFit) {
    // Folder names of 60 and 90 characters each exceed the 70-column limit below, so this path
    // cannot sit on one line and has to be broken inside itself.
    const std::string long_path = "/home/player/" + std::string(60, 'a') + "/" + std::string(90, 'b') + "/games";
    struct Case {
        std::string line, expected;  // expected empty: only the general checks
    } cases[] = {
        {"zmarlo: no game data found: zmarlo.gmp is neither in the current folder /home/player/Downloads nor in "
         "the installed folder /usr/share/zmarlo (run-time error 2); --data DIR names the game's folder",
         "No game data found.\n\n"
         "zmarlo.gmp is neither in the current folder\n/home/player/Downloads\nnor in the installed folder\n"
         "/usr/share/zmarlo\n(run-time error 2);\n--data DIR names the game's folder\n"},
        {"zmarlo: zmarlo.gmp not found in /home/me/game (run-time error 2); --data DIR names the game's folder",
         "A game file is missing.\n\n"
         "zmarlo.gmp not found in\n/home/me/game\n(run-time error 2);\n--data DIR names the game's folder\n"},
        {"zmarlo: out of memory (run-time error 203)", "Out of memory.\n\nout of memory (run-time error 203)\n"},
        {"zmarlo: run-time error 106", "The game had to stop (run-time error 106).\n\nrun-time error 106\n"},
        {"zmarlo: zmarlo.gmp in " + long_path + " is cut short (run-time error 100)", ""},
        {"zmarlo: the game waits for a key or a button, and the script has no more to give " + std::string(80, 'x') +
             " words after a very long word", ""},
    };
    // For every case the first line is a headline starting with a capital. Every later line is at
    // most 70 characters, and any line with a '/' holds no space. With spaces removed, the later
    // lines joined together must be the end of the original line. Traced on the out-of-memory
    // case: the rest squeezes to "outofmemory(run-timeerror203)", which ends
    // "zmarlo:outofmemory(run-timeerror203)"; the blank line after the headline adds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = platform::box_text(c.line);
        if (!c.expected.empty()) {
            EXPECT_EQ(text, c.expected);
        }
        std::istringstream lines(text);
        std::string first, rest, line;
        std::getline(lines, first);
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first[0] >= 'A' && first[0] <= 'Z') << first;
        while (std::getline(lines, line)) {
            EXPECT_LE(line.size(), 70u) << line;
            if (line.find('/') != std::string::npos) {
                EXPECT_EQ(line.find(' '), std::string::npos) << line;
            }
            rest += line;
        }
        // Every character after the headline's words is in the box, in order (spaces aside).
        auto squeezed = [](std::string s) {
            // Spaces are dropped because wrapping turns some of them into line breaks.
            std::erase(s, ' ');
            return s;
        };
        EXPECT_FALSE(rest.empty());
        EXPECT_TRUE(squeezed(c.line).ends_with(squeezed(rest))) << text;
    }
}

// A headless wait_for_input ends the run with code 2 only when nothing can bring input. With no
// hook, or with a hook whose pending check says no more is coming, it stops. A pending check that
// answers yes, a hook with no such check, or a byte already queued lets the wait return.
TEST(Ending, AHeadlessWaitForInputThatCannotComeEndsWithCode2) {
    struct Case {
        const char* what;
        bool hook;    // a poll hook (a script, or a test feeding keys)
        int pending;  // what the script says is still to come: -1 it says nothing, 0 none, 1 some
        bool queued;  // a key byte waits to be handed on
        const char* ends;  // the line, or null when the wait goes on
    };
    const Case cases[] = {
        {"no script", false, -1, false, "a headless run without a script has none to give"},
        {"script over", true, 0, false, "the script has no more to give"},
        {"script with more", true, 1, false, nullptr},
        {"keys fed by a hook", true, -1, false, nullptr},
        {"a byte queued", false, -1, true, nullptr},
    };
    for (const Case& c : cases) {
        if (c.hook) platform::set_poll_hook([] {});
        // The lambda captures the case's answer by value, so every call to it returns the same
        // fixed result.
        if (c.pending >= 0) platform::set_input_pending([p = c.pending == 1] { return p; });
        // 0xB9 is 0x39 with the high bit set, the release code of the space key.
        if (c.queued) platform::feed_key_byte(0xB9);  // a release: no key is left down
        try {
            platform::wait_for_input();
            EXPECT_EQ(c.ends, nullptr) << c.what;
        } catch (const platform::Halted& h) {
            EXPECT_EQ(h.exit_code, 2) << c.what;
            EXPECT_NE(c.ends, nullptr) << c.what;
            if (c.ends) {
                EXPECT_NE(h.message.find(c.ends), std::string::npos) << c.what << ": " << h.message;
            }
        }
        // Hook, pending check and queued bytes are cleared after every case, because they would
        // otherwise carry into the next case and change its outcome.
        platform::set_poll_hook(nullptr);
        platform::set_input_pending(nullptr);
        platform::discard_key_bytes();
    }
}

// Shared by the key tests below; each test clears it before installing record as the decoder.
std::vector<uint8_t> seen;
void record(uint8_t b) { seen.push_back(b); }

// Traced: the grey up arrow gives E0 48 each time it is pressed, and space gives 39. The release
// of a key never pressed adds nothing. release_all_keys then adds break codes for the keys still
// down, each its make code with the high bit set and the E0 prefix kept: B9 for space, then E0 C8
// for the arrow. Nothing reaches record until deliver_key_bytes.
TEST(KeyBytes, HostKeysBecomeSetOneBytesAndFocusLossReleasesThem) {
    seen.clear();
    platform::install_key_decoder(record);
    platform::host_key_down(0x48, true);   // grey up arrow
    platform::host_key_down(0x48, true);   // held: the make code repeats
    platform::host_key_down(0x39, false);  // space
    platform::host_key_up(0x11, false);    // never pressed: no break code
    platform::release_all_keys();
    platform::deliver_key_bytes();
    platform::remove_key_decoder();
    EXPECT_EQ(seen, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0x48, 0x39, 0xB9, 0xE0, 0xC8}));
}

TEST(KeyBytes, ScriptNamesGiveMakeCodes) {
    struct Case {
        const char* name;
        uint8_t make;
        bool extended;
    } cases[] = {{"esc", 0x01, false}, {"p", 0x19, false},  {"a", 0x1E, false},   {"0", 0x0B, false},
                 {"f1", 0x3B, false},  {"f10", 0x44, false}, {"kp8", 0x48, false}, {"up", 0x48, true},
                 {"minus", 0x0C, false}, {"plus", 0x0D, false}, {"m", 0x32, false},
                 // the grey block and the rest of the keypad
                 {"home", 0x47, true}, {"end", 0x4F, true}, {"pageup", 0x49, true}, {"pagedown", 0x51, true},
                 {"insert", 0x52, true}, {"delete", 0x53, true}, {"kpenter", 0x1C, true}, {"kpslash", 0x35, true},
                 {"kp0", 0x52, false}, {"kpdot", 0x53, false}, {"kpminus", 0x4A, false}, {"kpplus", 0x4E, false}};
    // kp8 and up share make code 0x48 and differ only in extended; a name it does not know gives
    // make 0, which is why 0 serves as the test for an unknown name.
    for (const auto& c : cases) {
        auto k = platform::key_by_name(c.name);
        EXPECT_EQ(k.make, c.make) << c.name;
        EXPECT_EQ(k.extended, c.extended) << c.name;
    }
    EXPECT_EQ(platform::key_by_name("nokey").make, 0);
}

// Every name the usage text lists is one the script language takes (ranges such as kp0-kp9 included).
TEST(KeyBytes, EveryListedKeyNameIsKnown) {
    std::istringstream words(platform::key_names());
    int names = 0;
    // A range word stands for several names; a-z, 0-9 and f1-f10 check only samples from their
    // ranges, while kp0-kp9 checks all ten.
    for (std::string w; words >> w;) {
        std::vector<std::string> expanded{w};
        if (w == "kp0-kp9") expanded = {"kp0", "kp1", "kp2", "kp3", "kp4", "kp5", "kp6", "kp7", "kp8", "kp9"};
        if (w == "a-z") expanded = {"a", "q", "z", "m"};
        if (w == "0-9") expanded = {"0", "5", "9"};
        if (w == "f1-f10") expanded = {"f1", "f9", "f10"};
        for (const auto& name : expanded) {
            EXPECT_NE(platform::key_by_name(name).make, 0) << name;
            ++names;
        }
    }
    // More than 30 names makes sure the list was not empty or cut short.
    EXPECT_GT(names, 30);
}

// A mode switch zeroes the picture memory unless mode_keep_memory is added. That flag is not part
// of the mode reported afterwards, and the pixel at 123 survives only the switch that keeps
// memory.
TEST(Display, ModeSwitchClearsPageOneUnlessAskedToKeepIt) {
    platform::set_video_mode(platform::mode_13h);
    platform::screen()[123] = 7;
    platform::set_video_mode(platform::mode_13h | platform::mode_keep_memory);
    EXPECT_EQ(platform::video_mode(), platform::mode_13h);
    EXPECT_EQ(platform::screen()[123], 7);
    platform::set_video_mode(platform::mode_13h);
    EXPECT_EQ(platform::screen()[123], 0);
    platform::set_video_mode(platform::mode_text);
    EXPECT_EQ(platform::video_mode(), platform::mode_text);
}

TEST(Display, HeadlessRetraceAndFramesRunOnVirtualTime) {
    uint64_t before = platform::milliseconds();
    // In virtual time each retrace is about 14.3 ms, since 70 of them make 1000 ms; the check
    // allows 20 ms either way.
    for (int i = 0; i < 70; ++i) platform::wait_retrace();
    uint64_t after = platform::milliseconds();
    EXPECT_NEAR(static_cast<double>(after - before), 1000.0, 20.0);  // 70 retraces are one second
}

// The pixels of a PNG as this game writes them (one IDAT, no filters, RGBA): width, height and pixels.
bool read_own_png(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba) {
    std::string bytes;
    // 33 bytes cover the 8-byte signature and the header chunk (length, type, 13 bytes of data,
    // CRC); the letters PNG sit at bytes 1 to 3 of the signature.
    if (!platform::read_whole_file(path, bytes) || bytes.size() < 33 || bytes.compare(1, 3, "PNG") != 0) return false;
    auto be32 = [&](std::size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    // Width and height are the first two big-endian words of the header data, after the 8
    // signature bytes and the chunk's 4-byte length and 4-byte type.
    w = int(be32(16));
    h = int(be32(20));
    const std::size_t idat = bytes.find("IDAT");
    if (idat == std::string::npos) return false;
    // A chunk's length is the 4 bytes just before its type.
    const uint32_t len = be32(idat - 4);
    // Each row is one filter byte and 4 bytes a pixel; for 320 by 200 that is 1281 bytes a row and
    // 256200 in all.
    std::vector<uint8_t> raw(std::size_t(h) * (4 * w + 1));
    uLongf raw_len = raw.size();
    if (uncompress(raw.data(), &raw_len, reinterpret_cast<const Bytef*>(bytes.data() + idat + 4), len) != Z_OK)
        return false;
    rgba.clear();
    // Copying each row without its first byte drops the filter byte, which is enough only because
    // the rows are unfiltered.
    for (int y = 0; y < h; ++y) rgba.insert(rgba.end(), raw.begin() + y * (4 * w + 1) + 1, raw.begin() + (y + 1) * (4 * w + 1));
    return true;
}

// Pointing the pictures folder at a temporary folder keeps the screenshots out of the user's own
// folders; the old value is put back at the end, or removed if it was unset.
TEST(Display, ScreenshotKeySavesTheShownPictureUnderANewNameInThePicturesFolder) {
    zm_test::TempDir dir;
    const char* old_pictures = std::getenv("XDG_PICTURES_DIR");
    const std::string saved_pictures = old_pictures ? old_pictures : "";
    setenv("XDG_PICTURES_DIR", dir.path.c_str(), 1);

    platform::set_video_mode(platform::mode_13h);
    // 321 is 1 * 320 + 1, the pixel in row 1, column 1 of the 320-wide mode 13h screen.
    platform::screen()[321] = 5;                 // pixel (1, 1)
    platform::set_dac_entry(5, 63, 0, 32);       // as the brightness control leaves it
    const std::string first = platform::take_screenshot();
    const std::string second = platform::take_screenshot();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second) << "two in the same second do not overwrite each other";
    EXPECT_EQ(std::filesystem::path(first).parent_path(), dir.path / "zmarlo");
    EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("zmarlo-", 0), 0u);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(read_own_png(first, w, h, rgba));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // The palette's six-bit levels are widened to eight, so 63 becomes 255 and 32 becomes 130,
    // with full alpha.
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 4 * 321, rgba.begin() + 4 * 322),
              (std::vector<uint8_t>{255, 0, 130, 255}));

    // A relative folder is not a folder to trust; HOME's Pictures is used instead. A folder that cannot
    // be made gives no file and the game goes on.
    setenv("XDG_PICTURES_DIR", "relative/pics", 1);
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";
    setenv("HOME", (dir.path / "home").c_str(), 1);
    const std::string in_home = platform::take_screenshot();
    EXPECT_EQ(std::filesystem::path(in_home).parent_path(), dir.path / "home" / "Pictures" / "zmarlo");
    // A plain file named blocked stands where the folder would have to be made, so take_screenshot
    // gives an empty path instead of stopping.
    dir.write("blocked", {1});
    setenv("XDG_PICTURES_DIR", (dir.path / "blocked").c_str(), 1);
    EXPECT_EQ(platform::take_screenshot(), "");

    // The text screens are not pictures.
    platform::set_video_mode(platform::mode_text);
    setenv("XDG_PICTURES_DIR", dir.path.c_str(), 1);
    // In text mode take_screenshot returns an empty path, even with a usable folder.
    EXPECT_EQ(platform::take_screenshot(), "");

    // HOME is restored only if it had a value; a HOME that was unset is left at the test's folder.
    if (old_home) setenv("HOME", saved_home.c_str(), 1);
    if (old_pictures) setenv("XDG_PICTURES_DIR", saved_pictures.c_str(), 1);
    else unsetenv("XDG_PICTURES_DIR");
}

}  // namespace
