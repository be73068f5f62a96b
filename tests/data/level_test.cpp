// Our levels (the game's and each of our mods') are fair to a person at the keyboard: run through the player's own update, every place he can
// stand is reachable from the start, and every jump on the way forgives a late or early press of Up by at
// least a frame either side (three consecutive frames land on the same ledge). The check is the asset tool's
// own (`zmarlo-assets level check`), built here against the game's rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../tools/level/level_check.cpp"  // NOLINT: the tool's check, compiled into the tests
#include "game/state.h"

namespace {

void expect_fair(const std::string& file) {
    SCOPED_TRACE(file);
    ASSERT_NO_THROW(game::LOADGMP(file));
    const level_check::Findings f = level_check::check();
    const int n = static_cast<int>(f.ledges.size());
    ASSERT_GT(n, 0);
    ASSERT_NE(f.start, level_check::NO_LEDGE) << "the player does not come to rest after the start";

    std::string findings;
    for (int i = 0; i < n; ++i)
        if (!f.reachable[static_cast<std::size_t>(i)]) findings += "  unreachable from the start: " + f.name(i) + "\n";
    for (const auto& [from, to] : f.exact_jumps)
        findings += "  the jump from " + f.name(from) + " to " + f.name(to) +
                    " lands only when Up comes on one or two exact frames\n";
    const int reached = n - f.unreachable();
    std::printf("%s: %d ledges, %d reachable from the start; %zu jumps along a floor need an exact frame\n%s",
                file.c_str(), n, reached, f.exact_jumps.size(), findings.c_str());
    EXPECT_EQ(reached, n);
    EXPECT_EQ(f.exact_jumps.size(), 0u);
}

TEST(OurLevel, EveryLedgeIsReachableWithForgivingJumps) {
    namespace fs = std::filesystem;
    std::vector<std::string> files = {std::string(ZM_DATA_DIR) + "/zmarlo.gmp"};
    const fs::path mods = fs::path(ZM_DATA_DIR) / "mods";
    if (fs::is_directory(mods))
        for (const auto& m : fs::directory_iterator(mods))
            if (fs::exists(m.path() / "zmarlo.gmp")) files.push_back((m.path() / "zmarlo.gmp").string());
    EXPECT_GE(files.size(), 2u) << "our second level is not in " << mods;
    for (const std::string& file : files) expect_fair(file);
}

}  // namespace
