// Demos: what the keyboard decoder took, frame by frame, written as script lines and played back byte for
// byte; the header a replay needs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/demo.h"
#include "app/script.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<std::pair<int64_t, uint8_t>>;  // frame, byte

Bytes played;
int64_t playing_frame = 0;
void take(uint8_t b) { played.emplace_back(playing_frame, b); }

TEST(Demo, RecordedBytesPlayBackTheSameInTheSameFrames) {
    // Held and repeated keys, a grey arrow with its prefix, keys without a name (F12, grey Enter), the
    // release of a key pressed before the demo began, a lone prefix, and a frame without bytes.
    const Bytes recorded = {
        {0, 0x4D},  {0, 0x39},  {1, 0x4D},  {1, 0xB9},  {2, 0xE0}, {2, 0x48}, {3, 0xE0}, {3, 0x48},
        {3, 0xE0},  {3, 0xC8},  {4, 0x58},  {4, 0xD8},  {5, 0xE0}, {5, 0x1C}, {5, 0xE0}, {5, 0x9C},
        {6, 0x9E},  {8, 0xCD},  {8, 0x19},  {9, 0x99},  {9, 0xE0}, {10, 0x01}, {10, 0x81},
    };
    zm_test::TempDir dir;
    const std::string path = dir / "d.dem";
    app::demo_recorder rec;
    ASSERT_TRUE(rec.open(path));
    rec.header(1234, 0xDEADBEEF, 0, 0, 0, 5000);
    for (auto [frame, byte] : recorded) rec.key_byte(frame, byte);
    const platform::GamePortStick pushed{true, 500, -20, true, false};
    rec.stick(2, 1, {});      // nothing plugged in: as a replay starts, nothing written
    rec.stick(3, 1, pushed);
    rec.stick(4, 1, pushed);  // unchanged: not written again
    rec.stick(7, 1, {});      // pulled out
    rec.frame_ended(10, 0x600d600d);
    rec.finish(11);

    std::string text, error;
    ASSERT_TRUE(platform::read_whole_file(path, text));
    std::vector<app::script_event> events;
    app::script_header header;
    ASSERT_TRUE(app::parse_script(text, events, error, &header)) << error << "\n" << text;
    ASSERT_TRUE(app::check_demo(header, 40, error)) << error;
    EXPECT_EQ(header.version, app::demo_version);
    EXPECT_EQ(header.seed, 1234u);
    EXPECT_EQ(header.map, 0xDEADBEEFu);
    EXPECT_EQ(header.frames, 11);
    EXPECT_FALSE(header.keyrepeat);
    EXPECT_NE(text.find("0 down kp6\n"), std::string::npos) << "named keys stay readable";
    EXPECT_NE(text.find("1 repeat kp6\n"), std::string::npos);
    EXPECT_NE(text.find("2 down up\n"), std::string::npos);
    EXPECT_NE(text.find("3 stick 1 500 -20\n3 button 1 1 down\n"), std::string::npos) << text;
    EXPECT_NE(text.find("7 stick 1 off\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("2 stick"), std::string::npos);
    EXPECT_EQ(text.find("4 stick"), std::string::npos);
    EXPECT_EQ(header.joymaxct, 5000);

    played.clear();
    platform::install_key_decoder(take);
    app::script_player player(std::move(events), header.keyrepeat);
    for (playing_frame = 0; playing_frame <= 10; ++playing_frame) {
        player.start_frame(playing_frame);
        const platform::GamePortStick s = platform::read_game_port(1);
        if (playing_frame >= 3 && playing_frame < 7) {
            EXPECT_TRUE(s.connected && s.x == 500 && s.y == -20 && s.button1 && !s.button2) << playing_frame;
        } else if (playing_frame >= 7) {
            EXPECT_FALSE(s.connected);
        }
    }
    platform::remove_key_decoder();
    platform::release_scripted_game_port();
    EXPECT_EQ(played, recorded);
}

TEST(Demo, KeysHeldWhenPlayBeginsArePressedAtItsStart) {
    // Before play: Right held, ';' (no name) held, Space pressed and let go; the decoder last saw no key.
    zm_test::TempDir dir;
    const std::string path = dir / "held.dem";
    app::demo_recorder rec;
    ASSERT_TRUE(rec.open(path));
    rec.header(1, 2, 0, 0, 0, 5000);
    for (uint8_t b : {0xE0, 0x4D, 0x27, 0x39, 0xB9, 0xFA}) rec.key_byte(-1, b);
    rec.play_begins();
    rec.key_byte(3, 0xE0);
    rec.key_byte(3, 0xCD);  // Right let go in play: a release the demo knows
    rec.frame_ended(3, 0x1234abcd);
    rec.finish(4);
    std::string text, error;
    ASSERT_TRUE(platform::read_whole_file(path, text));
    EXPECT_NE(text.find("\nheld right 0x27\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n3 up right\n3 check 1234abcd\nframes 4\n"), std::string::npos) << text;

    std::vector<app::script_event> events;
    app::script_header header;
    ASSERT_TRUE(app::parse_script("\xEF\xBB\xBF" + text, events, error, &header)) << error;
    played.clear();
    platform::install_key_decoder(take);
    app::script_player player(std::move(events), header.keyrepeat, header.held);
    for (playing_frame = 0; playing_frame <= 3; ++playing_frame) player.start_frame(playing_frame);
    platform::remove_key_decoder();
    const Bytes want = {{0, 0xE0}, {0, 0x4D}, {0, 0x27}, {0, 0xFA}, {3, 0xE0}, {3, 0xCD}};
    EXPECT_EQ(played, want);
}

// Before play the demo holds what the game's decoder holds: it reads no prefix, so Right (E0 4D) and keypad 6
// (4D) are one key to it, and 00h (an overrun) is no key.
TEST(Demo, KeysHeldBeforePlayAreTheDecodersKeys) {
    struct Case {
        std::vector<uint8_t> before;
        const char* held;  // the held line, or empty for none
    } cases[] = {
        {{0x00}, ""},                            // an overrun byte alone
        {{0x00, 0x39}, "held space"},            // ... before a key
        {{0xE0, 0x4D, 0x4D, 0xCD}, ""},          // Right held, keypad 6 tapped: 4D was let go last
        {{0x4D, 0xE0, 0x4D}, "held right"},      // keypad 6 held, then Right: one key, Right's make last
        {{0xE0, 0x4D, 0xE0, 0xCD, 0x4D}, "held kp6"},
        {{0x1E, 0x80, 0x9E}, ""},                // a break of key 0 is no key either
    };
    for (const auto& c : cases) {
        zm_test::TempDir dir;
        const std::string path = dir / "d.dem";
        app::demo_recorder rec;
        ASSERT_TRUE(rec.open(path));
        rec.header(1, 2, 0, 0, 0, 5000);
        for (uint8_t b : c.before) rec.key_byte(-1, b);
        rec.play_begins();
        rec.frame_ended(0, 0x1234abcd);
        rec.finish(1);
        std::string text, error;
        ASSERT_TRUE(platform::read_whole_file(path, text));
        const auto at = text.find("\nheld");
        const std::string held = at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        EXPECT_EQ(held, c.held) << text;
        std::vector<app::script_event> events;
        app::script_header header;
        ASSERT_TRUE(app::parse_script(text, events, error, &header)) << error << "\n" << text;
        EXPECT_TRUE(app::check_demo(header, header.lines, error)) << error << "\n" << text;
    }
}

// Lines that contradict each other, or the recording's own rules, are refused before play with their line;
// a check line written twice counts once. LF, CRLF and CR end lines alike.
TEST(Demo, ContradictingLinesAreRefusedBeforePlay) {
    const std::string head = "version 2\nseed 1\nmap 00000000\njoystick 0 0 0 5000\nkeyrepeat off\n";  // lines 1-5
    struct Case {
        std::string body;  // from line 6
        const char* error;  // start of the reason; empty: accepted
    } cases[] = {
        {"0 check 00000001\n256 check 00000002\n300 check 00000003\nframes 301\n", ""},
        {"0 check 00000001\n256 check 00000002\n256 check 00000002\n300 check 00000003\nframes 301\n", ""},
        {"0 check 00000001\n256 check 00000002\n256 check 0000000f\nframes 300\n",
         "line 8: a second check at frame 256 that differs from line 7"},
        {"0 check 00000001\nframes 9223372036854775807\n", "line 7: frames 9223372036854775807 is more than"},
        {"0 check 00000001\n256 check 00000002\nframes 100\n", "line 7: a check at frame 256, after the demo's end"},
        {"0 check 00000001\nframes 256\n5000 check 00000002\n", "line 8: a check at frame 5000, after"},
        {"0 check 00000001\nframes 258\n", "line 7: frames 258, but the last check is at frame 0"},
        {"0 tap space\nframes 10\n", "line 8: the demo has no check line"},
        // A recording that stopped inside a pause: its last check is on the frame the count ends before.
        {"0 check 00000001\n259 check 00000002\nframes 259\n", ""},
        // ... and the keys of that frame too; none later, and nothing after the frames line.
        {"0 check 00000001\n10 tap space\nframes 10\n", ""},
        {"0 check 00000001\n11 tap space\nframes 10\n", "line 7: an event at frame 11, after the demo's end (frames 10)"},
        {"0 check 00000001\nframes 10\n3 tap space\n", "line 8: an event after the demo's end (frames on line 7)"},
        {"0 check 00000001\nframes 10\n@3 tap space\n", "line 8: an event after the demo's end"},
        {"0 check 00000001\nframes 10\n0 check 00000001\n", "line 8: an event after the demo's end"},
    };
    for (const auto& c : cases) {
        for (const char* end : {"\n", "\r\n", "\r"}) {
            std::string text = head + c.body;
            std::string ended;
            for (char ch : text) ch == '\n' ? ended += end : ended += ch;
            SCOPED_TRACE(testing::PrintToString(ended));
            std::vector<app::script_event> events;
            app::script_header header;
            std::string error;
            ASSERT_TRUE(app::parse_script(ended, events, error, &header)) << error;
            const bool ok = app::check_demo(header, header.lines, error);
            if (*c.error == '\0') {
                EXPECT_TRUE(ok) << error;
            } else {
                EXPECT_FALSE(ok);
                EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            }
        }
    }
    // A version 1 demo has no checks, and still plays; a count no demo could hold is refused all the same.
    std::string error;
    std::vector<app::script_event> events;
    app::script_header header;
    ASSERT_TRUE(app::parse_script("version 1\nseed 1\nmap 00000000\njoystick 0 0 0 5000\nframes 99\n", events, error,
                                  &header));
    EXPECT_TRUE(app::check_demo(header, header.lines, error)) << error;
    ASSERT_TRUE(app::parse_script("version 1\nseed 1\nmap 00000000\njoystick 0 0 0 5000\nframes 4294967296\n", events,
                                  error, &header));
    EXPECT_FALSE(app::check_demo(header, header.lines, error));
    ASSERT_TRUE(app::parse_script("version 1\nseed 1\nmap 00000000\njoystick 0 0 0 5000\nframes 99\n100 up a\n", events,
                                  error, &header));
    EXPECT_FALSE(app::check_demo(header, header.lines, error));
    EXPECT_EQ(error, "line 6: an event after the demo's end (frames on line 5)");
}

// One header word, two lines: refused at the second whatever either says, the same value too.
TEST(Demo, ASecondLineForAHeaderWordIsRefused) {
    for (const char* line : {"version 2", "seed 1", "map 00000000", "joystick 0 0 0 5000", "keyrepeat off", "held space",
                             "frames 5", "mod towers"}) {
        std::vector<app::script_event> events;
        std::string error;
        app::script_header header;
        const std::string text = std::string(line) + "\n# again\n" + line + "\n";
        EXPECT_FALSE(app::parse_script(text, events, error, &header)) << text;
        const std::string word = std::string(line).substr(0, std::string(line).find(' '));
        EXPECT_EQ(error.rfind("line 3: a second " + word + " line", 0), 0u) << error;
    }
    std::vector<app::script_event> events;
    std::string error;
    EXPECT_FALSE(app::parse_script("held space right space\n", events, error));
    EXPECT_EQ(error, "line 1: key 'space' held twice");
}

// A script or a demo at the size cap is read, or refused in words, in a 2 GB address space: its memory is what
// its lines hold, never a count of lines taken before they are read. Each case runs the game on a file of one
// line many times over, from its path or from standard input.
TEST(Demo, AScriptAtTheCapIsReadOrRefusedInTwoGigabytes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
#endif
    constexpr std::size_t cap = std::size_t{256} << 20;
    struct Case {
        const char* head;  // once, at the top
        const char* line;  // then as often as fits
        const char* how;   // --script or --playdemo
        bool from_stdin;
        int rc;
        const char* said;  // in standard error
    } cases[] = {
        {"", "0\n", "--script", false, 2, "line 1: expected FRAME"},
        {"", "@0 quit\n", "--script", true, 0, ""},  // the tightest events, all timed
        {"version 1\nseed 1\nmap 00000000\njoystick 0 0 0 5000\n", "0 up a\r", "--playdemo", false, 2,
         "the demo has no 'frames' line"},
    };
    zm_test::TempDir dir;
    const std::string path = dir / "big.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        {
            std::string text = c.head;
            const std::string_view line = c.line;
            text.reserve(cap);
            while (text.size() + line.size() <= cap) text += line;
            std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        const std::string err = dir / "err.txt";
        std::vector<std::string> args = {ZM_GAME_EXE, "--headless", "--fps", "0", "--data", ZM_DATA_DIR, "--skip-intro",
                                         c.how, c.from_stdin ? "-" : path, "--frames", "1"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const rlimit two_gb{rlim_t{2} << 30, rlim_t{2} << 30};
            setrlimit(RLIMIT_AS, &two_gb);
            const int in = c.from_stdin ? open(path.c_str(), O_RDONLY) : open("/dev/null", O_RDONLY);
            const int out = open("/dev/null", O_WRONLY);
            const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(out, 1);
            dup2(errors, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::string said;
        ASSERT_TRUE(platform::read_whole_file(err, said));
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << ": " << said;
        EXPECT_EQ(WEXITSTATUS(status), c.rc) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (*c.said) {
            EXPECT_NE(said.find(c.from_stdin ? "standard input" : path), std::string::npos) << said;
        }
    }
    std::filesystem::remove(path);
}

// A long demo starts in memory of a few times its size (its text, then its events), measured as the game's
// peak beside that of a short demo in the same run.
TEST(Demo, ALongDemoIsReadInLittleMoreMemoryThanItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory is no measure of the game's";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's own memory is no measure of the game's";
#endif
#endif
    uint32_t map = 0;
    ASSERT_TRUE(platform::file_crc32(std::string(ZM_DATA_DIR) + "/zmarlo.gmp", map));
    zm_test::TempDir dir;
    auto write_demo = [&](const std::string& name, int64_t frames) {
        std::ofstream out(dir / name, std::ios::binary);
        char head[128];
        std::snprintf(head, sizeof head, "version 1\nseed 1\nmap %08x\njoystick 0 0 0 5000\nkeyrepeat off\n", map);
        out << head;
        for (int64_t f = 1; f < frames; ++f) out << f << " down right\n" << f << " up right\n";
        out << "frames " << frames << "\n";
        return static_cast<double>(std::filesystem::file_size(dir / name));
    };
    // The peak resident size of the game that plays the demo's first frame, in bytes.
    auto peak = [&](const std::string& name) {
        const std::string demo = dir / name;
        std::vector<std::string> args = {ZM_GAME_EXE, "--headless", "--fps", "0", "--data", ZM_DATA_DIR,
                                         "--playdemo", demo, "--frames", "1"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": status " << status;
        return static_cast<double>(usage.ru_maxrss) * 1024;
    };
    const double small = write_demo("short.dem", 10);
    const double large = write_demo("long.dem", 1'000'000);  // about 27 MB
    const double ratio = (peak("long.dem") - peak("short.dem")) / (large - small);
    std::printf("a demo of %.1f MB took %.2f times its size\n", large / 1e6, ratio);
    EXPECT_LT(ratio, 3.0);
}

TEST(Demo, AHeaderThatIsWrongOrMissingNamesItsLine) {
    struct Case {
        const char* text;
        const char* error;  // start of the reason
    } cases[] = {
        {"version 1\nversion 3\n", "line 2: demo version 3 is newer"},
        {"held right rihgt\n", "line 1: unknown key 'rihgt' held"},
        {"5 check 123\n", "line 1: expected FRAME check XXXXXXXX"},
        {"@5 check 12345678\n", "line 1: expected FRAME check XXXXXXXX"},
        {"seed x\n", "line 1: bad seed"},
        {"# c\nmap 123\n", "line 2: bad map checksum"},
        {"frames 0\n", "line 1: bad frame count"},
        {"keyrepeat maybe\n", "line 1: keyrepeat is on or off"},
        {"joystick 1 0 5 5000\n", "line 1: bad joystick line"},
        {"joystick 0 0 0\n", "line 1: expected joystick N JCX JCY JOYMAXCT"},
        {"3 byte 1G\n", "line 1: expected FRAME byte HH"},
        {"3 hold space\n", "line 1: unknown action 'hold'"},
        {"mod a b\n", "line 1: expected mod NAME"},
        {"mod bad%4\n", "line 1: bad mod name"},
        {"mod a\nmod b\n", "line 2: a second mod line"},
        {"data ../etc/passwd 12345678\n", "line 1: data names '../etc/passwd', not a game file"},
        {"data nakes.vsp 1234567\n", "line 1: bad checksum '1234567' for nakes.vsp"},
        {"data nakes.vsp 12345678\ndata nakes.vsp 12345678\n", "line 2: a second data line for nakes.vsp"},
    };
    for (const auto& c : cases) {
        std::vector<app::script_event> events;
        std::string error;
        app::script_header header;
        EXPECT_FALSE(app::parse_script(c.text, events, error, &header)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
    // Parsed, but not enough for a replay.
    struct Missing {
        const char* text;
        const char* error;
    } missing[] = {
        {"0 down right\n", "line 1: not a demo"},
        {"version 1\nmap 00000000\njoystick 0 0 0 5000\nframes 5\n", "line 5: the demo has no seed line"},
        {"version 1\nseed 1\nmap 00000000\njoystick 0 0 0 5000\n0 tap p\n", "line 6: the demo has no 'frames' line"},
    };
    for (const auto& c : missing) {
        std::vector<app::script_event> events;
        std::string error;
        app::script_header header;
        ASSERT_TRUE(app::parse_script(c.text, events, error, &header)) << error;
        const std::string text = c.text;
        EXPECT_FALSE(app::check_demo(header, static_cast<int>(std::count(text.begin(), text.end(), '\n')), error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

// A demo names the mod it was played with and each file play reads; the first file that differs is named,
// with the mod.
TEST(Demo, DataLinesNameTheModAndTheFileThatDiffers) {
    const std::string odd = "my mod #1 100%\x01";
    std::vector<app::script_event> events;
    std::string error;
    app::script_header header;
    const std::string text = "mod " + app::escaped_word(odd) +
                             "\ndata zmarlo.gmp 0000002a\ndata nakes.vsp missing\ndata dr2.vsp 00000007\n";
    ASSERT_TRUE(app::parse_script(text, events, error, &header)) << error;
    EXPECT_EQ(header.mod, odd);
    EXPECT_EQ(header.mod_line, 1);
    ASSERT_EQ(header.data.size(), 3u);
    EXPECT_TRUE(app::names_its_data(header));

    auto here = [](std::optional<uint32_t> gmp, std::optional<uint32_t> nakes) {
        return std::vector<app::script_data>{{"zmarlo.gmp", gmp, 0}, {"nakes.vsp", nakes, 0}, {"dr2.vsp", 7u, 0}};
    };
    struct Case {
        std::vector<app::script_data> here;
        const char* error;  // empty: the same data
    } cases[] = {
        {here(42u, std::nullopt), ""},
        {here(43u, std::nullopt), "line 2: recorded with the mod 'my mod #1 100%\\x01', and its zmarlo.gmp is not "
                                  "the one here"},
        {here(std::nullopt, std::nullopt), "line 2: recorded with the mod 'my mod #1 100%\\x01', and its zmarlo.gmp "
                                           "is missing here"},
        {here(42u, 1u), "line 3: recorded with the mod 'my mod #1 100%\\x01', and its nakes.vsp was missing, but here "
                        "there is one"},
    };
    for (const auto& c : cases) {
        error.clear();
        EXPECT_EQ(app::check_demo_data(header, c.here, error), *c.error == 0) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // Without a mod line the demo was played with the game's own data.
    ASSERT_TRUE(app::parse_script("data dr2.vsp 00000008\n", events, error, &header)) << error;
    EXPECT_FALSE(app::check_demo_data(header, here(42u, std::nullopt), error));
    EXPECT_EQ(error, "line 1: its dr2.vsp differs from the one here");
    // An older demo names no data: nothing to check, and it plays with the data there is.
    ASSERT_TRUE(app::parse_script("version 2\n", events, error, &header)) << error;
    EXPECT_FALSE(app::names_its_data(header));
}

}  // namespace
