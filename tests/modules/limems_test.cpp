// Expanded memory: the manager stand-in's pages, handles, frame and result codes, and the game's samples
// held there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dsound/dsound.h"
#include "limems/limems.h"
#include "platform/platform.h"
#include "test_support.h"

using namespace dsound;
using Bytes = std::vector<uint8_t>;
namespace ems = platform::ems;

namespace {

// Each test starts from a freshly reset manager with the voice device left to automatic. TearDown
// cleans up the card before resetting the manager again, so no pages, handles or playback carry
// into the next test.
class Ems : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ems_reset();
        platform::set_voice_device(platform::VoiceDevice::automatic);
    }
    void TearDown() override {
        SCARDCLEANUP();
        platform::ems_reset();
    }
    // Only the free count from EMSPAGES is kept. Tests compare it before and after a sample exists
    // to learn how many pages the sample took.
    static uint16_t available() {
        uint16_t total = 0, free = 0;
        limems::EMSPAGES(total, free);
        return free;
    }
    // A file of `size` bytes in a pattern that differs from file to file.
    std::string file(const std::string& name, std::size_t size, uint8_t seed) {
        Bytes b(size);
        // The i / 16384 term shifts the pattern by one at each 16K page, so a page mapped in the
        // wrong slot shows up. With seed 3, byte 0 is 3 and byte 16384 is 4, because 16384 * 13 =
        // 212992 is a multiple of 256.
        for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * 13 + i / 16384);
        return dir.write(name, b);
    }
    // Compares the frame's first file-size bytes with the file. It is false if the file cannot be
    // read, and an empty file always matches.
    static bool frame_holds(const std::string& path) {
        std::string bytes;
        return platform::read_whole_file(path, bytes) &&
               std::memcmp(platform::ems_frame(), bytes.data(), bytes.size()) == 0;
    }
    zm_test::TempDir dir;
};

TEST_F(Ems, TheManagersResultCodes) {
    // Eight pages and two handles. After 5 pages are taken, asking for 4 exceeds the 3 left and
    // leaves h2 untouched. Freeing h2 and taking 1 page puts both handles in use, so a third
    // allocation fails on handles though pages remain.
    platform::ems_reset(true, 8, 2);
    uint16_t h = 0xFFFF;
    EXPECT_EQ(platform::ems_allocate(0, h), ems::zero_pages);
    EXPECT_EQ(platform::ems_allocate(9, h), ems::more_than_total);
    ASSERT_EQ(platform::ems_allocate(5, h), ems::ok);
    uint16_t h2 = 0xFFFF;
    EXPECT_EQ(platform::ems_allocate(4, h2), ems::more_than_free);
    EXPECT_EQ(h2, 0xFFFF);
    ASSERT_EQ(platform::ems_allocate(3, h2), ems::ok);
    EXPECT_NE(h, h2);
    platform::ems_free(h2);
    ASSERT_EQ(platform::ems_allocate(1, h2), ems::ok);
    uint16_t h3 = 0xFFFF;
    EXPECT_EQ(platform::ems_allocate(1, h3), ems::no_handles);
    // h owns logical pages 0 to 4, and the frame has physical pages 0 to 3.
    EXPECT_EQ(platform::ems_map(h, 5, 0), ems::bad_logical_page);
    EXPECT_EQ(platform::ems_map(h, 0, 4), ems::bad_physical_page);
    EXPECT_EQ(platform::ems_map(99, 0, 0), ems::bad_handle);
    EXPECT_EQ(platform::ems_free(h), ems::ok);
    EXPECT_EQ(platform::ems_free(h), ems::bad_handle);
    // A page mapped out keeps what was written through the frame.
    ASSERT_EQ(platform::ems_allocate(2, h), ems::ok);
    platform::ems_map(h, 0, 0);
    platform::ems_frame()[5] = 42;
    platform::ems_map(h, 1, 0);
    platform::ems_frame()[5] = 7;
    platform::ems_map(h, 0, 0);
    EXPECT_EQ(platform::ems_frame()[5], 42);
    platform::ems_map(h, 1, 0);
    EXPECT_EQ(platform::ems_frame()[5], 7);
    EXPECT_EQ(platform::ems_frame_segment(), ems::frame_segment);

    platform::ems_reset(false);
    EXPECT_FALSE(limems::EMSINSTALLED());
    EXPECT_FALSE(limems::EMSSTATUS());
    // An installed but faulty manager is still detected by EMSINSTALLED while EMSSTATUS reports it
    // unusable.
    platform::ems_reset(true, 8, 2, true);
    EXPECT_TRUE(limems::EMSINSTALLED());
    EXPECT_FALSE(limems::EMSSTATUS());
}

TEST_F(Ems, SamplesTakeOnePagePer16KAndAreRefusedPast65528Bytes) {
    struct Case {
        std::size_t size;
        uint16_t pages;  // 0: refused before any page is taken
    } cases[] = {{10000, 1}, {16384, 2}, {65528, 4}, {65529, 0}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string name = file("s.voc", c.size, 3);
        const uint16_t before = available();
        {
            TEMSSOUND s(name);
            EXPECT_TRUE(s.EMSOK);
            EXPECT_EQ(s.EMSSEG, ems::frame_segment);
            EXPECT_EQ(s.INITOK, c.pages != 0);
            EXPECT_EQ(before - available(), c.pages);
            if (c.pages) {
                EXPECT_EQ(s.BLCK, c.pages);
                EXPECT_EQ(s.SIZE, static_cast<int32_t>(c.size));
                EXPECT_NE(s.HANDLE, 0xFFFF);
                EXPECT_TRUE(frame_holds(name));
            } else {
                EXPECT_EQ(s.HANDLE, 0xFFFF);
            }
        }
        EXPECT_EQ(available(), before);  // DONE gives the pages back
        EXPECT_EQ(platform::ems_handles_open(), 0);
    }
}

TEST_F(Ems, TheFrameShowsTheLastSampleMappedAndPlayMapsItsOwnBack) {
    const std::string a = file("a.voc", 20000, 1), b = file("b.voc", 9000, 77);
    TEMSSOUND sa(a), sb(b);
    // Loading maps each sample into the frame, so the one loaded last is what the frame shows.
    EXPECT_TRUE(frame_holds(b));
    ASSERT_TRUE(SCARDSETUP(0, 0));
    sa.PLAY();
    EXPECT_TRUE(frame_holds(a));
    std::string bytes;
    ASSERT_TRUE(platform::read_whole_file(a, bytes));
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The card is handed the file without its first 26 bytes.
    EXPECT_EQ(platform::voice_events().back().fingerprint, platform::voice_fingerprint(data + 26, bytes.size() - 26));
    // b has one page: the frame's pages 1 to 3 keep a's second page and whatever else lay there.
    sb.PLAY();
    EXPECT_TRUE(frame_holds(b));
    // The bytes past b's single page still match a, so b's PLAY remapped only physical page 0.
    EXPECT_EQ(std::memcmp(platform::ems_frame() + ems::page_bytes, data + ems::page_bytes, 20000 - ems::page_bytes), 0);
    EXPECT_EQ(platform::voice_events().size(), 3u);  // a, a stopped, b
}

TEST_F(Ems, WithoutAManagerOrPagesEverySampleIsSilent) {
    const std::string name = file("s.voc", 30000, 9);
    ASSERT_TRUE(SCARDSETUP(0, 0));
    struct Case {
        const char* what;
        bool installed, faulty;
        uint16_t pages, handles;
    } cases[] = {
        {"no manager", false, false, 1024, 254},
        {"a faulty manager", true, true, 1024, 254},
        {"too few pages", true, false, 1, 254},
        {"no handle left", true, false, 1024, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 30000-byte sample needs 2 pages, so one page is too few. Each case replaces the
        // manager before the sample is built.
        platform::ems_reset(c.installed, c.pages, c.handles, c.faulty);
        {
            TEMSSOUND s(name);
            EXPECT_FALSE(s.INITOK);
            EXPECT_EQ(s.HANDLE, 0xFFFF);  // a refused allocation leaves no handle behind
            EXPECT_EQ(s.EMSOK, c.installed && !c.faulty);
            // A refused sample must still accept PLAY without queueing any voice event; this is
            // checked after the loop.
            s.PLAY();
        }
        EXPECT_EQ(platform::ems_handles_open(), 0);
    }
    EXPECT_TRUE(platform::voice_events().empty());
    // A manager that fails after the load: PLAY does nothing.
    platform::ems_reset();
    TEMSSOUND s(name);
    ASSERT_TRUE(s.INITOK);
    // The sample stays loaded, but the manager now answers as faulty when PLAY tries to map its
    // pages.
    platform::ems_reset(true, 1024, 254, true);
    s.PLAY();
    EXPECT_TRUE(platform::voice_events().empty());
}

TEST_F(Ems, ASampleFreedOrLoadedWhileItPlaysStopsTheCardFirst) {
    const std::string a = dir.write("a.voc", zm_test::voice_file(5000));
    const std::string b = dir.write("b.voc", zm_test::voice_file(4000, 60));
    ASSERT_TRUE(SCARDSETUP(0, 0));
    auto sa = std::make_unique<TEMSSOUND>(a);
    TEMSSOUND sb(b);
    sa->PLAY();
    sb.CLEANVOC();  // not in the frame: a plays on
    EXPECT_TRUE(platform::voice_state().playing);
    EXPECT_TRUE(sb.LOADVOC(b));  // the frame changes: the card stops first
    EXPECT_FALSE(platform::voice_state().playing);
    // Destroying a sample that is playing must stop the card and leave STATUSWORD at 0.
    sa->PLAY();
    sa.reset();
    EXPECT_FALSE(platform::voice_state().playing);
    EXPECT_EQ(dsound::STATUSWORD, 0);
}

}  // namespace
