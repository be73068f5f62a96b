// How the game ends: the exit chain's order, the stop's message box, and a headless wait that cannot end.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

TEST(Ending, ChainRunsNewestFirstBeforeTheStopIsReported) {
    std::vector<int> order;
    platform::add_exit_handler([&] { order.push_back(1); });
    platform::add_exit_handler([&] { order.push_back(2); });
    try {
        platform::runtime_error(100);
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
    EXPECT_THROW(platform::halt(0), platform::Halted);  // a plain end is no error
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(platform::init(platform::Backend::headless));
}

// The box's text: what went wrong first, then lines that fit, paths alone on theirs, and nothing of the line lost.
TEST(Ending, TheBoxWrapsTheStopsLineIntoLinesThatFit) {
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
            std::erase(s, ' ');
            return s;
        };
        EXPECT_FALSE(rest.empty());
        EXPECT_TRUE(squeezed(c.line).ends_with(squeezed(rest))) << text;
    }
}

// A path stays whole on a line of its own, spaces and all, and one longer than a line is broken only after a
// slash or backslash.
TEST(Ending, TheBoxKeepsAPathWholeAndBreaksItOnlyAfterASeparator) {
    const std::string long_windows =
        "C:\\Users\\player\\" + std::string(50, 'a') + "\\" + std::string(30, 'b') + "\\data";
    const std::string long_posix = "/home/player/" + std::string(55, 'a') + "/" + std::string(30, 'b') + "/data";
    const std::string long_spaced = "C:\\Users\\Anna Maria\\Meine Spiele\\Z-MARLO für alle\\Ein sehr langer "
                                    "Ordnername mit Leerzeichen\\data";
    struct Case {
        std::string line, expected;
    } cases[] = {
        {"zmarlo: zmarlo.gmp in C:\\Users\\x\\Meine Spiele\\Z-MARLO für alle\\data is cut short (run-time error 100)",
         "A game file is cut short.\n\nzmarlo.gmp in\nC:\\Users\\x\\Meine Spiele\\Z-MARLO für alle\\data\n"
         "is cut short (run-time error 100)\n"},
        {"zmarlo: zmarlo.gmp not found in C:\\Program Files\\Zmarlo Spiel (run-time error 2); --data DIR names the "
         "game's folder",
         "A game file is missing.\n\nzmarlo.gmp not found in\nC:\\Program Files\\Zmarlo Spiel\n(run-time error 2);\n"
         "--data DIR names the game's folder\n"},
        {"zmarlo: no game data found: zmarlo.gmp is neither in the current folder C:\\Users\\Anna Maria\\Desktop nor "
         "in the installed folder C:\\Program Files (x86)\\zmarlo\\..\\share\\zmarlo (run-time error 2); --data DIR "
         "names the game's folder",
         "No game data found.\n\nzmarlo.gmp is neither in the current folder\nC:\\Users\\Anna Maria\\Desktop\n"
         "nor in the installed folder\nC:\\Program Files (x86)\\zmarlo\\..\\share\\zmarlo\n(run-time error 2);\n"
         "--data DIR names the game's folder\n"},
        {"zmarlo: zmarlo.gmp in /home/anna/My Games/zmarlo mods/towers is cut short (run-time error 100)",
         "A game file is cut short.\n\nzmarlo.gmp in\n/home/anna/My Games/zmarlo mods/towers\n"
         "is cut short (run-time error 100)\n"},
        {"zmarlo: zmarlo.gmp not found in /usr/share/zmarlo (run-time error 2)",
         "A game file is missing.\n\nzmarlo.gmp not found in\n/usr/share/zmarlo\n(run-time error 2)\n"},
        {"zmarlo: zmarlo.gmp in " + long_windows + " is cut short (run-time error 100)",
         "A game file is cut short.\n\nzmarlo.gmp in\nC:\\Users\\player\\" + std::string(50, 'a') + "\\\n" +
             std::string(30, 'b') + "\\data\nis cut short (run-time error 100)\n"},
        {"zmarlo: zmarlo.gmp in " + long_posix + " is cut short (run-time error 100)",
         "A game file is cut short.\n\nzmarlo.gmp in\n/home/player/" + std::string(55, 'a') + "/\n" +
             std::string(30, 'b') + "/data\nis cut short (run-time error 100)\n"},
        {"zmarlo: zmarlo.gmp in " + long_spaced + " is cut short (run-time error 100)",
         "A game file is cut short.\n\nzmarlo.gmp in\nC:\\Users\\Anna Maria\\Meine Spiele\\Z-MARLO für alle\\\n"
         "Ein sehr langer Ordnername mit Leerzeichen\\data\nis cut short (run-time error 100)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(platform::box_text(c.line), c.expected);
    }
}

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
        if (c.pending >= 0) platform::set_input_pending([p = c.pending == 1] { return p; });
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
        platform::set_poll_hook(nullptr);
        platform::set_input_pending(nullptr);
        platform::discard_key_bytes();
    }
}

}  // namespace
