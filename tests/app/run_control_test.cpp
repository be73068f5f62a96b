// A replay against its recording's checks: each frame's check once, in the order frames end, and the checks a
// replay never reached.
#include <gtest/gtest.h>

#include <vector>

#include "app/run_control.h"

namespace {

std::vector<app::script_check> checks(std::initializer_list<std::pair<int64_t, uint32_t>> list) {
    std::vector<app::script_check> out;
    for (const auto& [frame, sum] : list) out.push_back({frame, sum, 0});
    return out;
}

TEST(ReplayChecks, AReplayAgreesUntilACheckDiffers) {
    app::replay_checks c;
    // Out of order and one line twice, as a demo may hold them.
    c.load(checks({{512, 0xBBBB}, {0, 0xAAAA}, {512, 0xBBBB}, {700, 0xCCCC}}));
    EXPECT_EQ(c.matched_at(), -1);
    EXPECT_TRUE(c.at(0));
    EXPECT_FALSE(c.at(1));
    EXPECT_TRUE(c.agrees(1, 0x1234)) << "no check at that frame";
    EXPECT_TRUE(c.agrees(0, 0xAAAA));
    EXPECT_EQ(c.matched_at(), 0);
    EXPECT_EQ(c.first_missed(), 512);
    EXPECT_TRUE(c.agrees(512, 0xBBBB));
    EXPECT_EQ(c.first_missed(), 700);
    EXPECT_FALSE(c.agrees(700, 0xCCCD));
    EXPECT_EQ(c.matched_at(), 512) << "the last frame that matched";
    EXPECT_TRUE(c.agrees(700, 0xCCCC));
    EXPECT_EQ(c.first_missed(), std::nullopt);
}

// A frame that paused ends after its pause frames: checks are found by frame, not taken in turn.
TEST(ReplayChecks, FramesThatEndOutOfOrderFindTheirOwnCheck) {
    app::replay_checks c;
    c.load(checks({{256, 1}, {300, 2}}));
    EXPECT_TRUE(c.agrees(300, 2));
    EXPECT_EQ(c.first_missed(), 256);
    EXPECT_TRUE(c.agrees(256, 1));
    EXPECT_EQ(c.matched_at(), 256);
    EXPECT_EQ(c.first_missed(), std::nullopt);
    // Once the replay has parted, no check is left to miss.
    c.load(checks({{256, 1}}));
    c.clear();
    EXPECT_FALSE(c.at(256));
    EXPECT_EQ(c.first_missed(), std::nullopt);
}

}  // namespace
