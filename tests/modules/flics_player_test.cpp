// The animation player: frame periods on the fine clock, the first record played once and the passes from
// the second, LEAVELAST, the callback, sound frames, refused headers, and damaged files that must neither
// lose their place nor touch memory outside their buffers.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "flics/flics.h"
#include "platform/platform.h"
#include "test_support.h"
#include "vgakern/vgakern.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Record {
    uint16_t magic = flics::fli_frame_magic;
    Bytes payload;
    uint16_t chunks = 0;
    int32_t size = INT32_MIN;  // what the header claims, when not the true size
};

// A picture record whose colour chunk sets DAC entry 0 to (k, k, k): the DAC tells which record came last.
Record picture(uint8_t k) {
    Record r;
    r.chunks = 1;
    Bytes data = {1, 0, 0, 1, k, k, k};  // one packet: skip 0, one entry
    Bytes c(6);
    flics::store(flics::CHUNK_HDR{static_cast<int32_t>(6 + data.size()), flics::FLI_COLOR}, c.data());
    c.insert(c.end(), data.begin(), data.end());
    r.payload = c;
    return r;
}

Record sound(std::size_t n) {
    Record r;
    r.magic = flics::VOC_MAGIC;
    const char head[] = "Creative Voice File\x1a";
    r.payload.assign(head, head + sizeof head - 1);
    r.payload.resize(n, 0x80);
    return r;
}

Bytes animation(uint16_t frames, int32_t speed, const std::vector<Record>& records, uint16_t magic = 0xAF11) {
    Bytes out(128);
    flics::FLI_HDR h{};
    h.MAGIC = magic;
    h.FRAMES = frames;
    h.WIDTH = 320;
    h.HEIGHT = 200;
    h.SPEED = speed;
    flics::store(h, out.data());
    for (const Record& r : records) {
        Bytes head(16);
        flics::FRAME_HDR f{};
        f.SIZE = r.size != INT32_MIN ? r.size : static_cast<int32_t>(16 + r.payload.size());
        f.MAGIC = r.magic;
        f.CHUNKS = r.chunks;
        flics::store(f, head.data());
        out.insert(out.end(), head.begin(), head.end());
        out.insert(out.end(), r.payload.begin(), r.payload.end());
    }
    return out;
}

// What the callback saw at each call.
struct Call {
    int32_t total, frame, loop;
    uint8_t dac0;
    uint32_t clock;
    int32_t sample;  // size of the sound frame's sample, -1 without one
};

class FlicsPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        vgakern::init_vgakern();
        const Bytes black(768, 0);
        platform::set_dac(black.data());
        flics::init_flics();
        flics::LEAVELAST = false;
        flics::FLI_VOCPLAY = true;
    }
    void TearDown() override {
        flics::init_flics();
        flics::LEAVELAST = false;
        flics::FLI_VOCPLAY = true;
    }
    std::string write(const Bytes& b) { return dir.write("a.fls", b); }
    // Plays with a recording callback (quit_after: end after that many calls).
    bool play(const std::string& file, int16_t SP, int16_t TMS, int quit_after = -1) {
        calls.clear();
        flics::EVERY_FRAME = [this, quit_after](int32_t t, int32_t f, int32_t l, bool& quit) {
            calls.push_back({t, f, l, platform::dac()[0], platform::fine_clock(),
                             flics::PVOC ? flics::PVOC->SIZE : -1});
            quit = quit_after >= 0 && static_cast<int>(calls.size()) >= quit_after;
        };
        return flics::FLI_PLAY(file, SP, TMS, false);
    }
    std::vector<uint8_t> dacs() const {
        std::vector<uint8_t> out;
        for (const Call& c : calls) out.push_back(c.dac0);
        return out;
    }
    zm_test::TempDir dir;
    std::vector<Call> calls;
};

TEST_F(FlicsPlayer, PeriodsOnTheFineClock) {
    // Sound frames draw nothing and wait for no retrace, so the callback runs right at the end of each wait.
    const std::string file = write(animation(4, 5, {sound(40), sound(40), sound(40), sound(40), sound(40)}));
    struct Case {
        int16_t SP;
        uint32_t period;  // the first reading past SPEED units: SP * 65 + 1
    };
    for (const Case c : {Case{8, 521}, Case{-1, 326}, Case{1, 66}}) {
        ASSERT_TRUE(play(file, c.SP, 1));
        ASSERT_EQ(calls.size(), 5u);
        for (std::size_t i = 2; i < calls.size(); ++i) EXPECT_EQ(calls[i].clock - calls[i - 1].clock, c.period) << c.SP;
    }
    // SP 0 does not wait at all; a picture still waits for its retrace.
    ASSERT_TRUE(play(file, 0, 1));
    EXPECT_EQ(calls.back().clock, calls.front().clock);
    const std::string pictures = write(animation(3, 5, {picture(1), picture(2), picture(3), picture(4)}));
    ASSERT_TRUE(play(pictures, 0, 1));
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_GT(calls[i].clock, calls[i - 1].clock);
        EXPECT_LE(calls[i].clock - calls[i - 1].clock, 4661u / 70 + 1);
    }
}

TEST_F(FlicsPlayer, FirstRecordOnceThenPassesFromTheSecond) {
    const std::string file = write(animation(3, 5, {picture(1), picture(2), picture(3), picture(4)}));
    ASSERT_TRUE(play(file, 0, 2));
    EXPECT_EQ(dacs(), (std::vector<uint8_t>{1, 2, 3, 4, 2, 3, 4}));
    // The callback gets the pass number twice and the frame index; 0, 0, 0 after the first record.
    EXPECT_EQ(calls[0].total, 0);
    EXPECT_EQ(calls[0].loop, 0);
    EXPECT_EQ(calls[4].total, 2);
    EXPECT_EQ(calls[4].frame, 0);
    EXPECT_EQ(calls[4].loop, 2);
    EXPECT_EQ(calls[6].frame, 2);
    EXPECT_EQ(flics::FRAMESDID, 6);

    // One pass and LEAVELAST, as the title plays it: the record leading back to the first is not played.
    flics::LEAVELAST = true;
    ASSERT_TRUE(play(file, 0, 1));
    EXPECT_EQ(dacs(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(platform::dac()[0], 3);
    EXPECT_EQ(flics::FRAMESDID, 2);
    EXPECT_FALSE(flics::LEAVELAST);
    // The hook is back to the default after a playback.
    bool quit = true;
    flics::EVERY_FRAME(0, 0, 0, quit);
    EXPECT_FALSE(quit);

    // A callback that quits at once: only the first record.
    ASSERT_TRUE(play(file, 8, 0, 1));
    EXPECT_EQ(dacs(), (std::vector<uint8_t>{1}));
    EXPECT_EQ(flics::FRAMESDID, 0);
}

TEST_F(FlicsPlayer, RefusedFilesShowNothingAndKeepTheCallersSettings) {
    bool called = false;
    for (const std::string& file :
         {write(animation(3, 5, {picture(1), picture(2)}, 0x1234)), dir / "missing.fls",
          dir.write("short.fls", Bytes(100, 0))}) {
        flics::LEAVELAST = true;
        flics::EVERY_FRAME = [&](int32_t, int32_t, int32_t, bool&) { called = true; };
        EXPECT_FALSE(flics::FLI_PLAY(file, 8, 1, false)) << file;
        EXPECT_TRUE(flics::LEAVELAST);
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(platform::dac()[0], 0);
}

TEST_F(FlicsPlayer, SoundFrames) {
    // First: read once before the passes. Second: read again at the start of every pass.
    ASSERT_TRUE(play(write(animation(2, 5, {sound(100), picture(2), picture(3)})), 0, 2));
    EXPECT_EQ(dacs(), (std::vector<uint8_t>{0, 2, 3, 2, 3}));
    for (const Call& c : calls) EXPECT_EQ(c.sample, 100);
    EXPECT_EQ(flics::PVOC, nullptr);  // disposed of after the playback

    ASSERT_TRUE(play(write(animation(2, 5, {picture(1), sound(60), picture(3)})), 0, 2));
    EXPECT_EQ(dacs(), (std::vector<uint8_t>{1, 1, 3, 3, 3}));
    EXPECT_EQ(calls[0].sample, -1);
    EXPECT_EQ(calls[1].sample, 60);
    EXPECT_EQ(calls[3].sample, 60);

    // Not played, still read past: the pictures go on.
    flics::FLI_VOCPLAY = false;
    ASSERT_TRUE(play(write(animation(3, 5, {picture(1), sound(60), picture(3), picture(4)})), 0, 1));
    EXPECT_EQ(dacs(), (std::vector<uint8_t>{1, 1, 3, 4}));
}

TEST_F(FlicsPlayer, DamagedRecordsKeepTheirPlace) {
    Record tiny = picture(9);
    tiny.payload.clear();
    Record negative = tiny;
    negative.size = -5;
    tiny.size = 3;
    // A picture record larger than one block: its colour chunk comes first, the rest is stepped over.
    Record huge = picture(7);
    huge.payload.resize(70000, 0);
    Record short_sound = sound(5);
    Record big_sound = sound(4 * 65528 + 10);  // more than a sample can hold
    struct Case {
        const char* what;
        Record damaged;
        uint8_t shown;  // DAC entry 0 after the damaged record
    };
    const Case cases[] = {{"size under 16", tiny, 1}, {"negative size", negative, 1}, {"huge picture", huge, 7},
                          {"sound shorter than its header", short_sound, 1}, {"sound too big", big_sound, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(play(write(animation(3, 5, {picture(1), c.damaged, picture(3), picture(4)})), 0, 1)) << c.what;
        EXPECT_EQ(dacs(), (std::vector<uint8_t>{1, c.shown, 3, 4})) << c.what;
    }
}

TEST_F(FlicsPlayer, AFileThatEndsEarlyStopsWithError100) {
    const Bytes whole = animation(3, 5, {picture(1), picture(2), sound(300), picture(4)});
    const std::size_t sound_at = 128 + 2 * (16 + picture(1).payload.size());
    const std::size_t cuts[] = {
        whole.size() - 40,          // a record missing (FRAMES promises more)
        whole.size() - 3,           // the last picture's payload cut
        sound_at + 16 + 100,        // a sound frame cut
        sound_at + 7,               // a frame header cut
    };
    for (std::size_t cut : cuts) {
        try {
            play(write(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))), 0, 1);
            ADD_FAILURE() << "a file cut at " << cut << " played to its end";
        } catch (const platform::Halted& h) {
            EXPECT_EQ(h.exit_code, 100) << cut;
        }
    }
}

}  // namespace
