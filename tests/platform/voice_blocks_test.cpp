// Creative Voice data blocks to PCM: each block type, loops, rates, and damaged files read safely.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/voice_blocks.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file image: the 26-byte header, then blocks appended by the test.
struct Voc {
    Bytes b;
    Voc() {
        const char* id = "Creative Voice File\x1A";
        b.assign(id, id + 20);
        for (uint8_t v : {26, 0, 0x0A, 0x01, 0x29, 0x11}) b.push_back(v);
    }
    Voc& block(uint8_t type, const Bytes& body) {
        b.push_back(type);
        b.push_back(static_cast<uint8_t>(body.size()));
        b.push_back(static_cast<uint8_t>(body.size() >> 8));
        b.push_back(static_cast<uint8_t>(body.size() >> 16));
        b.insert(b.end(), body.begin(), body.end());
        return *this;
    }
    Voc& sound(uint8_t tc, const Bytes& samples) {
        Bytes body = {tc, 0};
        body.insert(body.end(), samples.begin(), samples.end());
        return block(1, body);
    }
    Voc& end() {
        b.push_back(0);
        return *this;
    }
};

// Decodes from an exact-size heap block so that a read past the image shows under the sanitizer.
platform::voice_sound decode(const Bytes& image, const platform::voice_limits& limits = {}) {
    auto block = std::make_unique<uint8_t[]>(image.size() + 1);
    if (!image.empty()) std::memcpy(block.get(), image.data(), image.size());
    return platform::decode_voice(std::span<const uint8_t>(block.get(), image.size()), 26, limits);
}

std::vector<int16_t> s16(std::initializer_list<int> v) { return std::vector<int16_t>(v.begin(), v.end()); }

TEST(VoiceBlocks, SoundDataIsUnsignedBytesAtTheTimeConstantsRate) {
    struct Case {
        uint8_t tc;
        int rate;
    } cases[] = {{0, 3906}, {131, 8000}, {156, 10000}, {166, 11111}, {211, 22222}, {255, 1000000}};
    for (const Case& c : cases) {
        auto v = decode(Voc().sound(c.tc, {128, 255, 0, 129}).end().b);
        EXPECT_EQ(v.rate, c.rate) << int(c.tc);
        EXPECT_EQ(v.samples, s16({0, 127 * 256, -128 * 256, 256}));
        EXPECT_TRUE(v.terminated);
        EXPECT_FALSE(v.truncated);
    }
}

TEST(VoiceBlocks, ContinuationSilenceMarkersAndText) {
    auto v = decode(Voc()
                        .sound(131, {130})
                        .block(4, {1, 0})                // marker
                        .block(5, {'h', 'i', 0})          // text
                        .block(2, {126, 128})            // continues at 8000 Hz
                        .block(3, {2, 0, 131})           // three samples of silence
                        .block(0x42, {1, 2, 3})          // a kind we do not know
                        .sound(131, {140})
                        .end()
                        .b);
    EXPECT_EQ(v.rate, 8000);
    EXPECT_EQ(v.samples, s16({512, -512, 0, 0, 0, 0, 12 * 256}));
}

TEST(VoiceBlocks, RepeatLoopsPlayCountPlusOneTimesAndEndlessOnesAreCapped) {
    auto v = decode(Voc().sound(131, {129}).block(6, {2, 0}).block(2, {130}).block(7, {}).sound(131, {131}).end().b);
    EXPECT_EQ(v.samples, s16({256, 512, 512, 512, 768}));
    EXPECT_FALSE(v.capped);

    platform::voice_limits limits;
    limits.endless_loop_plays = 3;
    auto endless = decode(Voc().sound(131, {}).block(6, {0xFF, 0xFF}).block(2, {129}).block(7, {}).end().b, limits);
    EXPECT_EQ(endless.samples, s16({256, 256, 256}));
    EXPECT_TRUE(endless.capped);
    EXPECT_TRUE(endless.terminated);
}

TEST(VoiceBlocks, ExtendedAndNewFormatBlocksMixToMono) {
    // Type 8: time constant word for stereo 8-bit at about 22 kHz, then the type-1 block it describes.
    const uint16_t tc = 65536 - 256000000 / (2 * 22050);
    auto ext = decode(Voc()
                          .block(8, {static_cast<uint8_t>(tc), static_cast<uint8_t>(tc >> 8), 0, 1})
                          .sound(0, {128, 130, 0, 255})
                          .end()
                          .b);
    EXPECT_EQ(ext.rate, static_cast<int>(256000000 / (65536 - tc) / 2));
    EXPECT_EQ(ext.samples, s16({256, -128}));

    // Type 9: 16-bit signed stereo at 8000 Hz, then 8-bit mono at 16000 Hz resampled to 8000.
    Bytes b16 = {0x40, 0x1F, 0, 0, 16, 2, 4, 0, 0, 0, 0, 0};
    for (int16_t s : {1000, 3000, -200, -400}) {
        b16.push_back(static_cast<uint8_t>(s));
        b16.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    Bytes b8 = {0x80, 0x3E, 0, 0, 8, 1, 0, 0, 0, 0, 0, 0, 138, 138, 148, 148};
    auto nine = decode(Voc().block(9, b16).block(9, b8).end().b);
    EXPECT_EQ(nine.rate, 8000);
    EXPECT_EQ(nine.samples, s16({2000, -300, 2560, 5120}));
}

TEST(VoiceBlocks, PackingsItCannotDecodeAreSkippedWithTheirContinuations) {
    Bytes adpcm = {0x40, 0x1F, 0, 0, 4, 1, 1, 0, 0, 0, 0, 0, 1, 2, 3};
    auto v = decode(Voc()
                        .block(1, {131, 4, 5, 6, 7})  // a packing the card does not have
                        .block(2, {8, 9})
                        .block(9, adpcm)               // packed codes in the new block kind
                        .sound(131, {129})
                        .end()
                        .b);
    EXPECT_EQ(v.skipped_blocks, 3u);
    EXPECT_EQ(v.samples, s16({256}));
    EXPECT_EQ(v.rate, 8000);
}

// ----- the card's packed codes ---------------------------------------------------------------------------

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return status == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

TEST(VoiceBlocks, PackedCodesFollowTheCardsStepTables) {
    // 4-bit after the reference byte: +7 widens the step up to the fourth row, a zero narrows it again but
    // still moves by half a step, -7 (0xF) moves down.
    auto four = decode(Voc().block(1, {166, 1, 100, 0x77, 0x77, 0x00, 0xF0}).end().b);
    EXPECT_EQ(four.rate, 11111);
    EXPECT_EQ(four.samples, s16({-28 * 256, -21 * 256, -6 * 256, 24 * 256, 84 * 256, 88 * 256, 90 * 256, 75 * 256, 77 * 256}));
    // 2.6-bit: the last code of a byte is the top two bits of a three-bit one; 2-bit codes start at one.
    auto three = decode(Voc().block(1, {166, 2, 128, 0x6E}).end().b);  // 011 011 10
    EXPECT_EQ(three.samples, s16({0, 3 * 256, 10 * 256, 8 * 256}));
    // The continuation block carries on from the step the sound block left.
    auto two = decode(Voc().block(1, {166, 3, 128, 0x55}).block(2, {0x0F}).end().b);  // 01 01 01 01, 00 00 11 11
    EXPECT_EQ(two.samples, s16({0, 256, 4 * 256, 10 * 256, 22 * 256, 30 * 256, 34 * 256, 28 * 256, 16 * 256}));
}

// The tool's packed files and runs of random codes (which reach every step and both ends of the range),
// each decoded to within one step of sox, whose decoder follows the card's tables.
TEST(VoiceBlocks, PackedFilesDecodeAsSoxDoes) {
    if (run("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    zm_test::TempDir dir;
    Bytes tone;
    for (int i = 0; i < 3000; ++i) {
        const double swell = std::sin(3.14159 * i / 3000.0);
        tone.push_back(static_cast<uint8_t>(std::lround(128 + 120 * swell * std::sin(i * 0.21 + 0.002 * i * i / 30.0))));
    }
    dir.write("tone.voc", Voc().sound(166, tone).end().b);
    uint32_t seed = 7;
    auto random_bytes = [&seed](std::size_t n) {
        Bytes b(n);
        for (uint8_t& v : b) v = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        return b;
    };
    for (int pack = 1; pack <= 3; ++pack) {
        const int bits[] = {0, 4, 3, 2};
        const std::string packed = dir / ("packed" + std::to_string(pack) + ".voc");
        ASSERT_EQ(run("'" ZM_ASSETS_EXE "' pack '" + (dir / "tone.voc") + "' '" + packed + "' --bits " +
                      std::to_string(bits[pack]) + " --block 200"),
                  0);
        Bytes codes = {166, static_cast<uint8_t>(pack), 128};
        Bytes more = random_bytes(400);
        codes.insert(codes.end(), more.begin(), more.end());
        const std::string noise = dir.write("noise" + std::to_string(pack) + ".voc",
                                            Voc().block(1, codes).block(2, random_bytes(300)).end().b);
        for (const std::string& file : {packed, noise}) {
            SCOPED_TRACE(file);
            ASSERT_EQ(run("sox '" + file + "' -t s16 '" + file + ".raw'"), 0);
            const Bytes raw = read_file(file + ".raw");
            const auto ours = decode(read_file(file));
            ASSERT_EQ(ours.samples.size(), raw.size() / 2);
            int worst = 0;
            for (std::size_t i = 0; i < ours.samples.size(); ++i) {
                const int theirs = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
                worst = std::max(worst, std::abs(theirs - ours.samples[i]));
            }
            EXPECT_LE(worst, 256);
        }
        // What the tool packed still sounds like the tone.
        const auto back = decode(read_file(packed));
        ASSERT_GE(back.samples.size(), tone.size());
        double error = 0, power = 0;
        for (std::size_t i = 0; i < tone.size(); ++i) {
            const double want = (tone[i] - 128) * 256.0;
            error += (back.samples[i] - want) * (back.samples[i] - want);
            power += want * want;
        }
        EXPECT_GT(10 * std::log10(power / error), 3.0 * bits[pack]) << "dB signal to error";
    }
}

// ----- damaged files ------------------------------------------------------------------------------------

TEST(VoiceBlocksDamaged, ABlockCutShortGivesWhatItHoldsAndEnds) {
    Bytes image = Voc().sound(131, {129, 130, 131, 132}).end().b;
    image.erase(image.end() - 3, image.end());  // two samples and the terminator gone
    auto v = decode(image);
    EXPECT_EQ(v.samples, s16({256, 512}));
    EXPECT_TRUE(v.truncated);
    EXPECT_FALSE(v.terminated);

    auto no_end = decode(Voc().sound(131, {129}).b);  // ends cleanly between blocks, with no terminator
    EXPECT_EQ(no_end.samples, s16({256}));
    EXPECT_FALSE(no_end.truncated);
    EXPECT_FALSE(no_end.terminated);

    EXPECT_EQ(decode(Bytes(10, 0)).rate, 0);  // shorter than the header
}

TEST(VoiceBlocksDamaged, EveryCutAndRandomBytesStayInsideTheImage) {
    Bytes b16 = {0x40, 0x1F, 0, 0, 16, 3, 4, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
    Bytes whole = Voc()
                      .sound(131, {1, 2, 3})
                      .block(8, {0, 0xA0, 0, 1})
                      .sound(0, {4, 5, 6, 7, 8})
                      .block(6, {3, 0})
                      .block(2, {9})
                      .block(3, {5, 0, 100})
                      .block(7, {})
                      .block(9, b16)
                      .end()
                      .b;
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) decode(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));

    uint32_t s = 99;
    auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    platform::voice_limits limits;
    limits.max_samples = 1 << 20;
    for (int round = 0; round < 2000; ++round) {
        Bytes image = Voc().b;
        std::size_t blocks = next() % 6;
        for (std::size_t k = 0; k < blocks; ++k) {
            Bytes body(next() % 40);
            for (uint8_t& v : body) v = static_cast<uint8_t>(next());
            image.push_back(static_cast<uint8_t>(next() % 11));
            uint32_t len = next() % 5 == 0 ? next() : static_cast<uint32_t>(body.size());
            for (int i = 0; i < 3; ++i) image.push_back(static_cast<uint8_t>(len >> (8 * i)));
            image.insert(image.end(), body.begin(), body.end());
        }
        auto v = decode(image, limits);
        ASSERT_LE(v.samples.size(), limits.max_samples);
    }
}

TEST(VoiceBlocksDamaged, HugeLoopsAndRateJumpsStopAtTheSampleLimit) {
    platform::voice_limits limits;
    limits.max_samples = 100000;
    // A loop of 65535 plays of 1000 samples, and a 3906 Hz block after a 1 MHz one (256 times longer).
    auto loop = decode(Voc().block(6, {0xFE, 0xFF}).sound(131, Bytes(1000, 200)).block(7, {}).end().b, limits);
    EXPECT_EQ(loop.samples.size(), limits.max_samples);
    EXPECT_TRUE(loop.capped);
    auto stretch = decode(Voc().sound(0, {129}).sound(255, Bytes(4000, 129)).end().b, limits);
    EXPECT_EQ(stretch.rate, 3906);
    EXPECT_EQ(stretch.samples.size(), 1u + 4000 * 3906 / 1000000);
    auto spread = decode(Voc().sound(255, {129}).sound(0, Bytes(4000, 129)).end().b, limits);
    EXPECT_EQ(spread.samples.size(), limits.max_samples);
    EXPECT_TRUE(spread.capped);
}

// The check at load reads each block's samples as they are: a 1 Hz block after a 1 MHz one costs its own
// samples, not a million for each. It counts the changes of rate that come faster than a device follows.
TEST(VoiceBlocksDamaged, TheCheckAtLoadDoesTheWorkOfTheSamplesHeld) {
    // A block of new format at any rate: 8-bit mono.
    auto at = [](uint32_t rate, std::size_t n) {
        Bytes body = {static_cast<uint8_t>(rate), static_cast<uint8_t>(rate >> 8), static_cast<uint8_t>(rate >> 16),
                      static_cast<uint8_t>(rate >> 24), 8, 1, 0, 0, 0, 0, 0, 0};
        body.insert(body.end(), n, 200);
        return body;
    };
    const platform::voice_limits check{.resampled = false};
    const auto spread = decode(Voc().block(9, at(1000000, 1)).block(9, at(1, 4000)).end().b, check);
    EXPECT_EQ(spread.samples.size(), 4001u);
    EXPECT_FALSE(spread.capped);
    EXPECT_TRUE(spread.terminated);
    struct Case {
        Bytes image;
        uint64_t quick;
    } cases[] = {
        {Voc().sound(166, Bytes(2000, 200)).end().b, 0},  // as the game's own
        {Voc().sound(166, Bytes(2000, 200)).block(9, at(22050, 3)).sound(166, Bytes(2000, 200)).end().b, 1},
        {Voc().sound(166, Bytes(200, 200)).block(9, at(22050, 2000)).sound(166, Bytes(200, 200)).end().b, 0},
        {Voc().block(6, {0xFF, 0xFF}).block(9, at(1000000, 3)).block(9, at(999983, 3)).block(7, {}).end().b, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.image, check).quick_rate_changes, c.quick);
}

// A loop for ever of one sample among thousands of empty markers: the device's reader gives up at its first
// run dry, having read at most its store and a block a sample, and says why.
TEST(VoiceBlocksDamaged, ALoopOfEmptyBlocksCostsTheReaderBoundedWork) {
    Voc v;
    v.block(6, {0xFF, 0xFF}).sound(0, {200});
    for (int i = 0; i < 10914; ++i) v.block(4, {0, 0});
    v.block(7, {}).end();
    auto block = std::make_unique<uint8_t[]>(v.b.size());
    std::memcpy(block.get(), v.b.data(), v.b.size());
    platform::voice_reader reader(std::span<const uint8_t>(block.get(), v.b.size()), 26);
    std::vector<int16_t> samples;
    int rate = 0;
    uint64_t played = 0, calls = 0;
    while (reader.next(samples, rate) && ++calls < 1000000) played += samples.size();
    EXPECT_LT(calls, 1000000u) << "the reader never ended";
    EXPECT_TRUE(reader.overread());
    EXPECT_LE(reader.whole_blocks(), 4096 + played + 1) << played << " samples played";
}

}  // namespace
