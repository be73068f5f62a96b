// The voice driver and the card set-up, and the samples in memory: what plays when on the headless card,
// holding and resuming, cutting off, damaged voices, block counts, and samples freed or refilled while the
// card reads them (the sanitizer build catches any read after the free).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dsound/dsound.h"
#include "platform/platform.h"
#include "platform/voice_blocks.h"
#include "test_support.h"

using namespace dsound;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint16_t playing = 0xFFFF;

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("BLASTER");
        platform::set_voice_device(platform::VoiceDevice::automatic);
        platform::ems_reset();
        SCARDHERE = false;
    }
    void TearDown() override {
        SCARDCLEANUP();
        unsetenv("BLASTER");
        platform::set_voice_device(platform::VoiceDevice::automatic);
    }

    // The virtual clock moves only while the game waits.
    static void wait_ms(int ms) {
        for (int i = 0; i < ms; ++i) platform::idle();
    }
    static std::vector<platform::voice_event::kind_t> kinds() {
        std::vector<platform::voice_event::kind_t> k;
        for (const auto& e : platform::voice_events()) k.push_back(e.kind);
        return k;
    }
    static uint64_t at(platform::voice_event::kind_t kind, int nth = 0) {
        for (const auto& e : platform::voice_events())
            if (e.kind == kind && nth-- == 0) return e.at_us;
        ADD_FAILURE() << "no such event";
        return 0;
    }
    static uint64_t print(const Bytes& file) { return platform::voice_fingerprint(file.data() + 26, file.size() - 26); }

    zm_test::TempDir dir;
};

using K = platform::voice_event;

TEST(SoundSetting, UpsGetvstVl) {
    EXPECT_EQ(UPS("a220 i7 d1 ~z{"), "A220 I7 D1 ~Z{");
    EXPECT_EQ(GETVST("A220 I5 D1", 1), "220");
    EXPECT_EQ(GETVST("A220 I5 D1", 6), "5");
    EXPECT_EQ(GETVST("A I5", 1), "");
    EXPECT_EQ(GETVST("I10", 1), "10");
    EXPECT_EQ(GETVST("A", 1), "");
    const std::pair<const char*, int32_t> vl[] = {
        {"220", 220},  {"$220", 0x220}, {"$fF", 255},      {"-12", -12},         {"+7", 7},
        {"", 0},       {"$", 0},        {"-", 0},          {"5Z", 0},            {"$G", 0},
        {" 5", 0},     {"2147483647", 2147483647},         {"2147483648", 0},    {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1},              {"$100000000", 0}, {"-$10", -16},
    };
    for (const auto& [text, value] : vl) EXPECT_EQ(VL(text), value) << text;
}

TEST_F(Sound, BlasterGivesThePortAndLine) {
    struct Case {
        const char* blaster;  // null: not set
        uint16_t portn;
        uint8_t intn;
        bool port_given;
        uint16_t port;
        bool line_given;
        uint16_t line;
    } cases[] = {
        {"A220 I5 D1 T4", 0, 0, true, 0x220, true, 5},
        {"a220 i7 d1", 0, 0, true, 0x220, true, 7},
        {"I10", 0, 0, false, 0, true, 10},
        {"A I5", 0, 0, true, 0, true, 5},        // a blank after the A: port 0
        {"AX I5Z", 0, 0, true, 0, true, 0},      // not numbers: 0 all the same
        {"T6 D1 I7 A240", 0, 0, true, 0x240, true, 7},
        {"A220 I5", 0x240, 7, true, 0x240, true, 7},
        {"A220 I5", 0x240, 0, true, 0x240, true, 5},
        {"A220 I5", 0, 9, true, 0x220, true, 9},
        {"", 0x240, 7, false, 0, false, 0},      // an empty setting passes nothing, not even the given ones
        {nullptr, 0, 0, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blaster ? c.blaster : "(not set)");
        if (c.blaster)
            setenv("BLASTER", c.blaster, 1);
        else
            unsetenv("BLASTER");
        EXPECT_TRUE(SCARDSETUP(c.portn, c.intn));
        const auto s = platform::voice_state();
        EXPECT_EQ(s.port_given, c.port_given);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.line_given, c.line_given);
        EXPECT_EQ(s.line, c.line);
        EXPECT_TRUE(s.speaker);
        SCARDCLEANUP();
    }
}

TEST_F(Sound, WithoutACardNothingSounds) {
    const std::string file = dir.write("a.voc", zm_test::voice_file(5000));
    platform::set_voice_device(platform::VoiceDevice::none);  // --nosound, or a machine without audio
    EXPECT_FALSE(SCARDSETUP(0, 0));
    EXPECT_FALSE(SCARDHERE);
    TSOUND s(file);
    EXPECT_TRUE(s.INITOK);  // loading works as usual
    s.PLAY();
    PLAYVOC(s.SBLK[0], s.SIZE);
    SCARD_PAUSE();
    SCARD_RESUME();
    SCARD_STOP();
    wait_ms(10);
    SCARDCLEANUP();
    EXPECT_TRUE(platform::voice_events().empty());
    EXPECT_FALSE(platform::voice_state().open);
    EXPECT_EQ(STATUSWORD, 0);
}

TEST_F(Sound, AVoicePlaysOnTheClockAndClearsTheStatusWordAtItsEnd) {
    const Bytes bytes = zm_test::voice_file(5000);  // half a second at 10000 Hz
    TSOUND s(dir.write("a.voc", bytes));
    ASSERT_TRUE(SCARDSETUP(0, 0));
    s.PLAY();
    EXPECT_EQ(STATUSWORD, playing);
    wait_ms(400);
    EXPECT_EQ(STATUSWORD, playing);
    const auto mid = platform::voice_state();
    EXPECT_TRUE(mid.playing);
    EXPECT_NEAR(static_cast<double>(mid.position), 0.4 * mid.device_rate, 50);
    wait_ms(200);
    EXPECT_EQ(STATUSWORD, 0);
    ASSERT_EQ(kinds(), (std::vector{K::started, K::ended}));
    EXPECT_EQ(platform::voice_events()[0].fingerprint, print(bytes));
    EXPECT_NEAR(static_cast<double>(at(K::ended) - at(K::started)), 500000.0, 1000.0);
}

TEST_F(Sound, ANewPlayCutsOffTheOnePlaying) {
    const Bytes a = zm_test::voice_file(5000, 200), b = zm_test::voice_file(1000, 60);
    TSOUND sa(dir.write("a.voc", a)), sb(dir.write("b.voc", b));
    ASSERT_TRUE(SCARDSETUP(0, 0));
    sa.PLAY();
    wait_ms(100);
    sb.PLAY();
    EXPECT_EQ(STATUSWORD, playing);
    wait_ms(150);
    EXPECT_EQ(STATUSWORD, 0);
    const auto events = platform::voice_events();
    ASSERT_EQ(kinds(), (std::vector{K::started, K::stopped, K::started, K::ended}));
    EXPECT_EQ(events[0].fingerprint, print(a));
    EXPECT_EQ(events[2].fingerprint, print(b));
    EXPECT_NEAR(static_cast<double>(events[3].at_us - events[2].at_us), 100000.0, 1000.0);
    // Playing a sample again starts it from its beginning.
    sb.PLAY();
    sb.PLAY();
    EXPECT_EQ(platform::voice_state().position, 0u);
}

TEST_F(Sound, PauseHoldsTheVoiceAndResumeGoesOnWhereItHalted) {
    TSOUND s(dir.write("a.voc", zm_test::voice_file(5000)));
    ASSERT_TRUE(SCARDSETUP(0, 0));
    EXPECT_NE(SCARD_PAUSE(), 0);  // nothing to hold
    s.PLAY();
    wait_ms(200);
    EXPECT_EQ(SCARD_PAUSE(), 0);
    const uint64_t held = platform::voice_state().position;
    wait_ms(1000);
    EXPECT_EQ(platform::voice_state().position, held);
    EXPECT_TRUE(platform::voice_state().paused);
    EXPECT_EQ(STATUSWORD, playing);
    EXPECT_EQ(SCARD_RESUME(), 0);
    wait_ms(290);
    EXPECT_EQ(STATUSWORD, playing);
    wait_ms(20);
    EXPECT_EQ(STATUSWORD, 0);
    ASSERT_EQ(kinds(), (std::vector{K::started, K::paused, K::resumed, K::ended}));
    const uint64_t sounding = (at(K::paused) - at(K::started)) + (at(K::ended) - at(K::resumed));
    EXPECT_NEAR(static_cast<double>(sounding), 500000.0, 1000.0);
}

TEST_F(Sound, EndlessLoopsPlayUntilStoppedAndCutVoicesEndWhereTheirDataDoes) {
    // A repeat block "for ever" around 100 ms of sound.
    Bytes loop = zm_test::voice_file(0);
    loop.pop_back();
    const Bytes body = zm_test::voice_file(1000);
    loop.insert(loop.end(), {6, 2, 0, 0, 0xFF, 0xFF});
    loop.insert(loop.end(), body.begin() + 26, body.end() - 1);
    loop.insert(loop.end(), {7, 0, 0, 0, 0});
    TSOUND endless(dir.write("loop.voc", loop));
    Bytes cut = zm_test::voice_file(5000);
    cut.resize(cut.size() - 2001);  // 3000 samples and no terminator
    TSOUND damaged(dir.write("cut.voc", cut));
    ASSERT_TRUE(SCARDSETUP(0, 0));

    endless.PLAY();
    wait_ms(3000);
    EXPECT_EQ(STATUSWORD, playing);
    SCARD_STOP();
    EXPECT_EQ(STATUSWORD, 0);

    damaged.PLAY();
    wait_ms(310);
    EXPECT_EQ(STATUSWORD, 0);
    EXPECT_NEAR(static_cast<double>(at(K::ended) - at(K::started, 1)), 300000.0, 1000.0);
}

// Files of the sizes that matter, loaded whole and read from an open file at a position.
TEST_F(Sound, SamplesTakeOneBlockPer65528BytesAndNoMoreThanFour) {
    struct Case {
        int32_t size;
        bool loads;
        uint8_t blocks;
    } cases[] = {
        {1000, true, 1},
        {65528, true, 2},  // the second block empty
        {4 * 65528 - 1, true, 4},
        {4 * 65528, false, 0},
        {0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Bytes bytes(static_cast<std::size_t>(c.size) + 5);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
        const std::string whole = dir.write("whole.voc", Bytes(bytes.begin() + 5, bytes.end()));
        const std::string framed = dir.write("framed.fls", bytes);

        TSOUND loaded(whole);
        platform::File f;
        ASSERT_EQ(f.open(framed), 0);
        ASSERT_EQ(f.seek(5), 0);
        TSOUND read("");
        EXPECT_EQ(read.SIZE, 0);
        EXPECT_EQ(read.FILEVOC(f, c.size), c.loads);
        EXPECT_EQ(f.position(), c.loads ? 5 + c.size : 5);  // a refused size reads nothing

        for (TSOUND* s : {&loaded, &read}) {
            EXPECT_EQ(s->INITOK, c.loads);
            EXPECT_EQ(s->BLCK, c.blocks);
            EXPECT_EQ(s->SIZE, c.loads ? c.size : 0);
            for (int d = 1; d < s->BLCK; ++d) EXPECT_EQ(s->SBLK[d], s->SBLK[0] + d * voc_block);
            if (c.loads && c.size > 0) {
                EXPECT_EQ(std::memcmp(s->SBLK[0], bytes.data() + 5, static_cast<std::size_t>(c.size)), 0);
            }
            s->CLEANVOC();
            EXPECT_EQ(s->SIZE, 0);
            EXPECT_EQ(s->BLCK, 0);
            EXPECT_EQ(s->SBLK[0], nullptr);
            EXPECT_EQ(s->INITOK, c.loads);  // CLEANVOC leaves it
        }
    }
}

TEST_F(Sound, MissingFilesShortReadsAndNegativeSizesLeaveNothingToPlay) {
    const std::string file = dir.write("a.voc", zm_test::voice_file(100));
    TSOUND s(file);
    ASSERT_TRUE(s.INITOK);
    EXPECT_FALSE(s.LOADVOC(dir / "missing.voc"));  // keeps what it held
    EXPECT_FALSE(s.INITOK);
    EXPECT_EQ(s.SIZE, 133);
    TSOUND missing(dir / "missing.voc");
    EXPECT_FALSE(missing.INITOK);
    EXPECT_EQ(missing.SIZE, 0);
    EXPECT_FALSE(EXIST(""));
    EXPECT_FALSE(EXIST(dir / "missing.voc"));
    EXPECT_TRUE(EXIST(file));

    platform::File f;
    ASSERT_EQ(f.open(file), 0);
    ASSERT_EQ(f.seek(100), 0);
    EXPECT_FALSE(s.FILEVOC(f, 100));  // only 33 bytes left
    EXPECT_EQ(s.SIZE, 0);
    EXPECT_EQ(s.BLCK, 0);
    ASSERT_EQ(f.seek(10), 0);
    EXPECT_FALSE(s.FILEVOC(f, -5));
    EXPECT_EQ(f.position(), 10);

    ASSERT_TRUE(SCARDSETUP(0, 0));
    s.PLAY();
    missing.PLAY();
    EXPECT_TRUE(platform::voice_events().empty());
    // A sample shorter than its header plays nothing and ends at once.
    TSOUND tiny(dir.write("tiny.voc", Bytes(10, 1)));
    ASSERT_TRUE(tiny.INITOK);
    tiny.PLAY();
    wait_ms(5);
    EXPECT_EQ(STATUSWORD, 0);
    EXPECT_EQ(kinds(), (std::vector{K::started, K::ended}));
}

// The animation's sound frames: each is read into the same sample object while the last one may still
// sound. The card stops before the sample is refilled or freed, and reads nothing of it afterwards.
TEST_F(Sound, SamplesAreNeverFreedOrRefilledWhileTheCardReadsThem) {
    const Bytes first = zm_test::voice_file(5000, 200), second = zm_test::voice_file(3000, 60);
    Bytes anim(128, 0xAA);
    anim.insert(anim.end(), first.begin(), first.end());
    anim.insert(anim.end(), second.begin(), second.end());
    const std::string file = dir.write("anim.fls", anim);
    ASSERT_TRUE(SCARDSETUP(0, 0));

    platform::File f;
    ASSERT_EQ(f.open(file), 0);
    ASSERT_EQ(f.seek(128), 0);
    auto pvoc = std::make_unique<TSOUND>("");
    ASSERT_TRUE(pvoc->FILEVOC(f, static_cast<int32_t>(first.size())));
    pvoc->PLAY();
    wait_ms(100);
    ASSERT_TRUE(pvoc->FILEVOC(f, static_cast<int32_t>(second.size())));
    EXPECT_EQ(kinds(), (std::vector{K::started, K::stopped}));  // stopped before the refill
    EXPECT_EQ(STATUSWORD, 0);
    pvoc->PLAY();
    wait_ms(100);
    EXPECT_EQ(platform::voice_events().back().fingerprint, print(second));

    // Another sample going away leaves the voice alone; the one playing stops before it is freed.
    { TSOUND other(file); }
    EXPECT_TRUE(platform::voice_state().playing);
    pvoc.reset();
    EXPECT_FALSE(platform::voice_state().playing);
    EXPECT_EQ(STATUSWORD, 0);
    wait_ms(500);  // the card goes on asking for samples
    EXPECT_EQ(kinds().back(), K::stopped);
}

// The intro animation's voice, read from its sound frame as the animation player reads it, plays for as
// long as it decodes.
TEST_F(Sound, TheIntrosSoundFramePlaysThroughTSOUND) {
    platform::File f;
    ASSERT_EQ(f.open(std::string(ZM_DATA_DIR) + "/zmrlo.fls"), 0);
    ASSERT_EQ(f.seek(128), 0);
    TSOUND pvoc("");
    ASSERT_TRUE(SCARDSETUP(0, 0));
    for (;;) {
        uint8_t header[16];
        ASSERT_EQ(f.read_exact(header, 16), 0) << "no sound frame";
        const int32_t size = header[0] | header[1] << 8 | header[2] << 16 | header[3] << 24;
        if ((header[4] | header[5] << 8) != 0xFF03) {
            ASSERT_EQ(f.seek(f.position() + size - 16), 0);
            continue;
        }
        ASSERT_TRUE(pvoc.FILEVOC(f, size - 16));
        break;
    }
    const auto sound = platform::decode_voice(std::span<const uint8_t>(pvoc.SBLK[0], static_cast<std::size_t>(pvoc.SIZE)));
    ASSERT_GT(sound.samples.size(), 1000u);
    const double length_us = 1e6 * static_cast<double>(sound.samples.size()) / sound.rate;
    pvoc.PLAY();
    for (int ms = 0; ms < 60000 && STATUSWORD != 0; ++ms) platform::idle();
    EXPECT_EQ(STATUSWORD, 0);
    ASSERT_EQ(kinds(), (std::vector{K::started, K::ended}));
    EXPECT_NEAR(static_cast<double>(at(K::ended) - at(K::started)), length_us, 2000.0);
}

// No card: the game's own line says so, and the audio library says nothing on standard error unless asked.
TEST_F(Sound, WithoutACardTheAudioLibraryKeepsQuietUnlessAsked) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CARD", "zmarlo_no_such_card", 1);  // ALSA looks for this card and does not find it
    platform::set_voice_device(platform::VoiceDevice::host);
    for (const bool asked : {false, true}) {
        if (asked) setenv("ZMARLO_AUDIO_MESSAGES", "1", 1);
        testing::internal::CaptureStderr();
        const bool opened = SCARDSETUP(0, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        SCARDCLEANUP();
        if (opened) GTEST_SKIP() << "ALSA opened a device here";
        EXPECT_EQ(err.find("ALSA lib") != std::string::npos, asked) << err;
    }
    unsetenv("ZMARLO_AUDIO_MESSAGES");
    unsetenv("ALSA_CARD");
    unsetenv("SDL_AUDIODRIVER");
}

// The host's device plays from its own thread. SDL's dummy driver stands in for a sound card here.
TEST_F(Sound, OnARealDeviceTheVoiceEndsAndStopsAcrossThreads) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::set_voice_device(platform::VoiceDevice::host);
    const bool opened = SCARDSETUP(0, 0);
    unsetenv("SDL_AUDIODRIVER");
    if (!opened) GTEST_SKIP() << "no SDL audio driver to open";
    TSOUND shortone(dir.write("a.voc", zm_test::voice_file(500)));
    shortone.PLAY();
    for (int i = 0; i < 5000 && STATUSWORD != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(STATUSWORD, 0);
    EXPECT_EQ(kinds().back(), K::ended);

    auto longone = std::make_unique<TSOUND>(dir.write("b.voc", zm_test::voice_file(50000)));
    longone->PLAY();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    longone.reset();  // freed while the device thread plays it
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(platform::voice_state().playing);
    TSOUND again(dir.write("c.voc", zm_test::voice_file(50000)));
    again.PLAY();
    SCARDCLEANUP();  // the voice stops, then the device closes
    EXPECT_FALSE(platform::voice_state().open);
    EXPECT_EQ(STATUSWORD, 0);
    EXPECT_EQ(kinds().back(), K::stopped);
}

}  // namespace
