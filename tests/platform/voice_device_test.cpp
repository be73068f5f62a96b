// The real device's path, on a stand-in device whose calls the test makes at times it chooses: the
// resampler's response, a pause that holds the level, and sounds spaced as the frames that played them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_device.h"
#include "platform/voice_internal.h"
#include "platform/platform.h"
#include "platform/resampler.h"
#include "test_support.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr double pi = 3.141592653589793;

// A sine through the resampler: its gain in dB, and everything else in the output (images, noise) in dB
// under the tone. The middle half is measured, clear of the start.
void response(int in_rate, int out_rate, double hz, double& gain_db, double& rest_db) {
    platform::resampler rs(in_rate, out_rate);
    std::vector<float> in(static_cast<std::size_t>(in_rate / 2)), out(in.size() * out_rate / in_rate + 64);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * static_cast<float>(std::sin(2 * pi * hz * i / in_rate));
    const auto r = rs.process(in, out);
    out.resize(r.made);
    const std::size_t a = out.size() / 4, b = out.size() * 3 / 4;
    double c = 0, s = 0;
    for (std::size_t i = a; i < b; ++i) {
        c += out[i] * std::cos(2 * pi * hz * i / out_rate);
        s += out[i] * std::sin(2 * pi * hz * i / out_rate);
    }
    c *= 2.0 / static_cast<double>(b - a);
    s *= 2.0 / static_cast<double>(b - a);
    double rest = 0;
    for (std::size_t i = a; i < b; ++i) {
        const double e = out[i] - c * std::cos(2 * pi * hz * i / out_rate) - s * std::sin(2 * pi * hz * i / out_rate);
        rest += e * e;
    }
    const double amp = std::hypot(c, s);
    gain_db = 20 * std::log10(amp / 0.5);
    rest_db = 20 * std::log10(std::sqrt(2 * rest / static_cast<double>(b - a)) / amp);
}

TEST(VoiceDevice, TheResamplerIsFlatTo4500HzWithItsImagesFarDown) {
    for (int out_rate : {44100, 48000}) {
        for (double hz : {200.0, 1000.0, 2500.0, 3500.0, 4000.0, 4500.0}) {
            double gain = 0, rest = 0;
            response(11111, out_rate, hz, gain, rest);
            EXPECT_NEAR(gain, 0.0, 0.5) << hz << " Hz to " << out_rate;
            EXPECT_LT(rest, -50.0) << hz << " Hz to " << out_rate;
        }
        // The top of the voice's band: little lost at 5 kHz, and what the tones just under half the voice's
        // rate mirror to just over it (5.6 to 5.7 kHz) 50 dB under what went in.
        double gain = 0, rest = 0;
        response(11111, out_rate, 5000, gain, rest);
        EXPECT_GT(gain, -1.5) << "5000 Hz to " << out_rate;
        for (double hz : {5420.0, 5450.0, 5500.0}) {
            response(11111, out_rate, hz, gain, rest);
            EXPECT_LT(gain + rest, -50.0) << hz << " Hz to " << out_rate;
        }
    }
}

// ----- a stand-in device --------------------------------------------------------------------------------

platform::AudioFill fill = nullptr;
steady::time_point fake_now;
bool resting = false;  // the stand-in stopped calling, as a page's sound rests in silence
int wakes = 0;

class FakeDevice final : public platform::AudioDevice {
public:
    int rate() const override { return 44100; }
    int buffer_frames() const override { return 441; }
    void lock() override {}
    void unlock() override {}
    bool wake() override {
        if (!resting) return false;
        resting = false;
        ++wakes;
        return true;
    }
};

std::unique_ptr<platform::AudioDevice> open_fake(platform::AudioFill f) {
    fill = f;
    return std::make_unique<FakeDevice>();
}

// The data blocks of a voice at 11111 Hz: `samples` bytes of `level`.
std::vector<uint8_t> blocks(std::size_t samples, uint8_t level) {
    std::vector<uint8_t> b = {1};
    for (int i = 0; i < 3; ++i) b.push_back(static_cast<uint8_t>((samples + 2) >> (8 * i)));
    b.push_back(166);
    b.push_back(0);
    b.insert(b.end(), samples, level);
    b.push_back(0);
    return b;
}

class VoiceOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        platform::set_audio_opener(open_fake);
        platform::set_voice_clock([] { return fake_now; });
        platform::set_voice_device(platform::VoiceDevice::host);
        platform::voice_load_driver();
        resting = false;
        wakes = 0;
        ASSERT_EQ(platform::voice_init(), 0);
        start = fake_now = steady::time_point{} + std::chrono::hours(1);
    }
    void TearDown() override {
        platform::voice_uninstall();
        platform::set_voice_device(platform::VoiceDevice::automatic);
        platform::set_audio_opener(nullptr);
        platform::set_voice_clock(nullptr);
    }
    // The device's calls up to `until`, one every `period` (with `wobble`, a repeating lateness), each
    // appending a buffer to `out`.
    void play_until(steady::duration until, steady::duration period = std::chrono::milliseconds(10),
                    steady::duration wobble = {}) {
        while (calls * period < until) {
            const auto late = wobble * ((calls * 7) % 5) / 4;
            fake_now = start + calls * period + late;
            std::vector<int16_t> buf(441);
            fill(buf.data(), 441);
            out.insert(out.end(), buf.begin(), buf.end());
            ++calls;
        }
        fake_now = start + until;
    }
    steady::time_point start;
    long calls = 0;
    std::vector<int16_t> out;
};

TEST_F(VoiceOnDevice, APauseHoldsTheLevelAndTheVoiceGoesOnWhereItHalted) {
    const auto voice = blocks(4000, 228);  // 360 ms at +100
    using std::chrono::milliseconds;
    play_until(milliseconds(5));
    platform::voice_output(voice.data(), voice.size());
    play_until(milliseconds(103));
    ASSERT_EQ(platform::voice_pause(), 0);
    play_until(milliseconds(300));
    const uint64_t halted_at = platform::voice_state().position;
    play_until(milliseconds(350));
    EXPECT_EQ(platform::voice_state().position, halted_at);
    ASSERT_EQ(platform::voice_resume(), 0);
    play_until(milliseconds(800));
    EXPECT_FALSE(platform::voice_state().playing);

    // From the onset's settling to just before the end: level, with no step anywhere.
    std::size_t first = 0;
    while (first < out.size() && out[first] < 12800) ++first;
    ASSERT_LT(first, out.size());
    std::size_t last = first;
    for (std::size_t i = first; i < out.size(); ++i)
        if (out[i] > 12800) last = i;
    for (std::size_t i = first + 100; i + 100 < last; ++i) ASSERT_NEAR(out[i], 25600, 300) << "at " << i;
    // It played all of its 360 ms, and 247 ms halted besides.
    EXPECT_NEAR(static_cast<double>(last - first) / 44.1, 360.0 + 247.0, 2.0);
}

TEST_F(VoiceOnDevice, AResumedVoiceGoesOnFromTheSampleItHaltedAt) {
    // A voice that never stands still, played through once, and again with a pause 103 ms in.
    std::vector<uint8_t> voice = blocks(4000, 0);
    for (std::size_t i = 0; i < 4000; ++i) voice[6 + i] = static_cast<uint8_t>(128 + 90 * std::sin(2 * pi * i / 23.7));
    using std::chrono::milliseconds;
    std::vector<int16_t> through;
    for (bool halt : {false, true}) {
        TearDown();
        SetUp();
        calls = 0;
        out.clear();
        play_until(milliseconds(5));
        platform::voice_output(voice.data(), voice.size());
        play_until(milliseconds(103));
        if (halt) {
            ASSERT_EQ(platform::voice_pause(), 0);
        }
        play_until(milliseconds(300));
        if (halt) {
            ASSERT_EQ(platform::voice_resume(), 0);
        }
        play_until(milliseconds(520));  // still playing
        if (!halt) through = out;
    }
    // The halt: the longest stretch of one level, from the last sample played before it.
    std::size_t run = 0, best = 0, last = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        run = out[i] == out[i - 1] ? run + 1 : 0;
        if (run > best) best = run, last = i;
    }
    const std::size_t halted = last - best;
    ASSERT_NEAR(static_cast<double>(best) / 44.1, 197.0, 2.0);
    for (std::size_t i = 0; i <= halted; ++i) ASSERT_EQ(out[i], through[i]) << "at " << i;
    // After it, the voice as it played through, from within 2 samples of where it halted.
    long shift = 0;
    double least = 1e300;
    for (long s = -60; s <= 60; ++s) {
        double d = 0;
        for (std::size_t k = 1; k <= 2000; ++k) {
            const double e = out[last + k] - through[static_cast<std::size_t>(static_cast<long>(halted + k) + s)];
            d += e * e;
        }
        if (d < least) least = d, shift = s;
    }
    EXPECT_LE(std::labs(shift), 2) << "resumed " << shift << " samples from where it halted";
    EXPECT_LT(std::sqrt(least / 2000), 50.0);
}

TEST_F(VoiceOnDevice, SoundsKeepTheSpacingOfTheFramesThatPlayedThem) {
    // Device calls on time, late by up to 2.5 ms, and a device whose clock runs 5% fast (its frames are
    // then spaced by its own rate).
    struct Case {
        steady::duration period, wobble;
    } cases[] = {{std::chrono::microseconds(10000), {}},
                 {std::chrono::microseconds(10000), std::chrono::microseconds(2500)},
                 {std::chrono::microseconds(9500), std::chrono::microseconds(1000)}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        calls = 0;
        out.clear();
        const auto shot = blocks(150, 228);  // 13.5 ms
        const auto frame = std::chrono::nanoseconds(1000000000 / 35);
        std::vector<uint64_t> asked;
        for (int k = 0; k < 60; ++k) {
            const auto at = std::chrono::milliseconds(3) + k * frame;
            play_until(at, c.period, c.wobble);
            platform::voice_output(shot.data(), shot.size());
        }
        play_until(std::chrono::milliseconds(1800), c.period, c.wobble);
        std::vector<std::size_t> onsets;
        for (std::size_t i = 1; i < out.size(); ++i)
            if (out[i - 1] < 12800 && out[i] >= 12800) onsets.push_back(i);
        ASSERT_EQ(onsets.size(), 60u);
        const double frames_per_second = 441.0 / std::chrono::duration<double>(c.period).count();
        for (std::size_t k = 20; k < onsets.size(); ++k) {  // once the device's rate is known
            const double ms = 1000.0 * static_cast<double>(onsets[k] - onsets[k - 1]) / frames_per_second;
            EXPECT_NEAR(ms, 1000.0 / 35, 1.0) << "shot " << k << " of case " << (&c - cases);
        }
        EXPECT_GE(platform::voice_timing_stats().latency_max_ms, 10.0);
        EXPECT_LE(platform::voice_timing_stats().latency_max_ms, 14.0);
    }
}

TEST_F(VoiceOnDevice, ASoundWakesADeviceThatRestedAndStartsAtItsFirstCall) {
    using std::chrono::milliseconds;
    play_until(milliseconds(500));
    const std::size_t before_rest = out.size();
    resting = true;
    start += std::chrono::seconds(3);  // no calls for three seconds
    fake_now = start + calls * milliseconds(10) - milliseconds(5);
    const auto shot = blocks(150, 228);
    platform::voice_output(shot.data(), shot.size());
    EXPECT_EQ(wakes, 1);
    play_until(milliseconds(700));
    std::size_t onset = before_rest;
    while (onset < out.size() && out[onset] < 12800) ++onset;
    ASSERT_LT(onset, out.size()) << "the sound was not heard";
    EXPECT_LE(onset - before_rest, 441u) << "the sound started " << onset - before_rest << " samples after the rest";
    // The rest is no late call.
    EXPECT_EQ(platform::voice_timing_stats().late_callbacks, 0u);
    EXPECT_LT(platform::voice_timing_stats().callback_gap_max_ms, 15.0);
}

// The host's device goes away while a voice plays, as a headset unplugged does: SDL's disk driver writing into
// /dev/full goes the same way. The default device (here the disk driver writing into a file) takes over, the
// voice goes on where it was, one line says so, and the next sound is heard.
TEST(VoiceDeviceGone, TheDefaultDeviceTakesOverAndTheNextSoundIsHeard) {
    zm_test::TempDir dir;
    const std::string heard = dir / "heard.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
    platform::set_voice_device(platform::VoiceDevice::host);
    platform::voice_load_driver();
    ASSERT_EQ(platform::voice_init(), 0);
    const auto first = blocks(11111, 228), next = blocks(2222, 28);  // 1 s at +100, 0.2 s at -100
    platform::voice_output(first.data(), first.size());
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);  // where the next device the driver opens writes
    testing::internal::CaptureStderr();
    // The game's event loop passes the host's word on; here the test asks until the device has gone.
    uint64_t position = 0;  // of the voice when its device went
    for (int i = 0; i < 300 && platform::voice_state().reopened == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        position = platform::voice_state().position;
        platform::voice_device_changed(false);
    }
    const platform::voice_info gone = platform::voice_state();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(gone.reopened, 1) << said;
    EXPECT_TRUE(gone.playing);
    // SDL's disk driver writes its own lines; ours is one.
    EXPECT_NE(said.find("\nzmarlo: warning: the sound device went away; the sound goes on on the default device\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("zmarlo:"), said.rfind("zmarlo:")) << said;
    for (int i = 0; i < 300 && platform::voice_state().playing; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform::voice_output(next.data(), next.size());
    for (int i = 0; i < 300 && platform::voice_state().playing; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform::voice_uninstall();
    platform::set_voice_device(platform::VoiceDevice::automatic);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream f(heard, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    std::size_t high = 0, low = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        high += v > 25000;
        low += v < -25000;
    }
    // The rest of the first voice from where it was when its device went (what the lost device had taken in
    // its buffers is lost with it), and all of the next one.
    const double rest = (11111.0 - static_cast<double>(position)) * 44100 / 11111;
    EXPECT_GT(position, 0u);
    EXPECT_NEAR(static_cast<double>(high), rest, 300.0) << "position " << position;
    EXPECT_NEAR(static_cast<double>(low), 2222.0 * 44100 / 11111, 200.0);
}

}  // namespace


// A voice whose blocks change their rate every few samples costs the device's fill about what a voice that
// stays at the faster rate does: the rate changes at most once a buffer, each change building the filter
// anew. The game's own sounds never change it. Work is counted in the resampler's multiplications.
namespace {
// A block of `n` 8-bit samples at any rate (the new-format block).
std::vector<uint8_t> rate_block(uint32_t rate, uint8_t n, uint8_t level) {
    std::vector<uint8_t> b = {9, static_cast<uint8_t>(12 + n), 0, 0};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(rate >> (8 * i)));
    b.insert(b.end(), {8, 1, 0, 0, 0, 0, 0, 0});
    b.insert(b.end(), n, level);
    return b;
}
// An endless loop of blocks of `n` samples at each of `rates` in turn.
std::vector<uint8_t> looped(std::initializer_list<uint32_t> rates, uint8_t n) {
    std::vector<uint8_t> v = {6, 2, 0, 0, 0xFF, 0xFF};
    for (uint32_t r : rates) {
        const auto b = rate_block(r, n, 200);
        v.insert(v.end(), b.begin(), b.end());
    }
    v.insert(v.end(), {7, 0, 0, 0, 0});
    return v;
}
}  // namespace

TEST_F(VoiceOnDevice, ARateThatChangesEveryFewSamplesCostsNoMoreThanTheFasterRate) {
    constexpr int buffers = 100;
    struct Cost {
        uint64_t work, changes;
    };
    auto cost = [&](const std::vector<uint8_t>& voice) {
        platform::voice_output(voice.data(), voice.size());
        std::vector<int16_t> buf(441);
        const platform::voice_timing before = platform::voice_timing_stats();
        for (int i = 0; i < buffers; ++i) fill(buf.data(), 441);
        const platform::voice_timing after = platform::voice_timing_stats();
        platform::voice_stop();
        for (int i = 0; i < 10; ++i) fill(buf.data(), 441);  // what the stop keeps plays out
        return Cost{after.resampler_work - before.resampler_work, after.rate_changes - before.rate_changes};
    };
    const Cost game = cost(blocks(1u << 20, 200));
    const Cost fast = cost(looped({1000000}, 200));
    EXPECT_EQ(game.changes, 0u);
    EXPECT_LE(fast.changes, 1u);  // to the voice's rate, once
    for (const auto& rates : {looped({1000000, 999983}, 3), looped({1000000, 4000}, 3), looped({4000, 1000000}, 1)}) {
        const Cost c = cost(rates);
        EXPECT_LE(c.changes, static_cast<uint64_t>(buffers) + 1);
        EXPECT_LE(c.work, 2 * fast.work) << "the game's own sound: " << game.work;
    }
}
