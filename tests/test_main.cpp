// The test runner: every test runs on the headless backend, with run-time error stops thrown as
// platform::Halted so a test can see the code.
#include <gtest/gtest.h>

#include "game/setup.h"
#include "platform/platform.h"

namespace {

class HeadlessEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(platform::init(platform::Backend::headless));
        platform::set_halt_throws(true);
        platform::set_console_echo(false);
        // The module tests start past the intro's key waits; the intro's own tests turn it back on.
        game::skip_intro = true;
    }
    void TearDown() override {
        platform::run_exit_chain();
        platform::shutdown();
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);
    return RUN_ALL_TESTS();
}
