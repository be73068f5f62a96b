// FLI frame decoding: the chunk kinds on small frames, the on-disk layout, and damaged frames that must
// neither read past the payload nor write past the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "flics/flics.h"
#include "platform/platform.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr std::size_t PAGE = 64000;
constexpr std::size_t GUARD = 4096;
constexpr uint8_t GUARD_BYTE = 0x5A;

void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

Bytes chunk(uint16_t kind, const Bytes& data, int32_t size = -1) {
    Bytes c(6);
    flics::CHUNK_HDR h{size < 0 ? static_cast<int32_t>(6 + data.size()) : size, kind};
    flics::store(h, c.data());
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

// A page followed by guard bytes that no chunk may touch.
struct Page {
    Bytes bytes = Bytes(PAGE + GUARD, GUARD_BYTE);
    explicit Page(uint8_t fill = 0xEE) { std::memset(bytes.data(), fill, PAGE); }
    uint8_t* data() { return bytes.data(); }
    uint8_t at(int x, int y) const { return bytes[static_cast<std::size_t>(y) * 320 + x]; }
    bool guard_intact() const {
        for (std::size_t i = PAGE; i < bytes.size(); ++i)
            if (bytes[i] != GUARD_BYTE) return false;
        return true;
    }
    std::size_t count(uint8_t v) const { return static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + PAGE, v)); }
};

// Applies the chunks as one picture frame; the payload is an exact-size block so a read past it shows.
void apply(Page& page, const std::vector<Bytes>& chunks, int chunk_count = -1) {
    Bytes payload;
    for (const Bytes& c : chunks) payload.insert(payload.end(), c.begin(), c.end());
    flics::FRAME_HDR h{};
    h.SIZE = static_cast<int32_t>(16 + payload.size());
    h.MAGIC = flics::fli_frame_magic;
    h.CHUNKS = static_cast<uint16_t>(chunk_count < 0 ? chunks.size() : chunk_count);
    auto block = std::make_unique<uint8_t[]>(payload.size() + 1);  // +1: a zero-length block still has an address
    if (!payload.empty()) std::memcpy(block.get(), payload.data(), payload.size());
    flics::FRAMEUNCOMP(page.data(), h, std::span<const uint8_t>(block.get(), payload.size()));
}

void dac_fill(uint8_t v) {
    Bytes all(768, v);
    platform::set_dac(all.data());
}

TEST(FlicsLayout, HeadersAreLittleEndianAtTheirOffsets) {
    flics::FLI_HDR h{};
    h.SIZE = 0x01020304;
    h.MAGIC = flics::fli_file_magic;
    h.FRAMES = 31;
    h.WIDTH = 320;
    h.SPEED = 8;
    uint8_t b[128];
    flics::store(h, b);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(b[4], 0x11);
    EXPECT_EQ(b[5], 0xAF);
    EXPECT_EQ(b[6], 31);
    EXPECT_EQ(b[8], 0x40);
    EXPECT_EQ(b[9], 0x01);
    EXPECT_EQ(b[16], 8);
    flics::FLI_HDR back;
    flics::load(b, back);
    EXPECT_EQ(back.SIZE, h.SIZE);
    EXPECT_EQ(back.MAGIC, h.MAGIC);
    EXPECT_EQ(back.SPEED, 8);

    const uint8_t frame[16] = {0x20, 0, 0, 0, 0x03, 0xFF, 2, 0};
    flics::FRAME_HDR f;
    flics::load(frame, f);
    EXPECT_EQ(f.SIZE, 32);
    EXPECT_EQ(f.MAGIC, flics::VOC_MAGIC);
    EXPECT_EQ(f.CHUNKS, 2);
}

TEST(FlicsColor, OnePacketOfCountZeroSetsAll256Entries) {
    dac_fill(0);
    Bytes data;
    put16(data, 1);
    data.push_back(0);
    data.push_back(0);
    for (int i = 0; i < 768; ++i) data.push_back(static_cast<uint8_t>(i % 64));
    Page page;
    apply(page, {chunk(flics::FLI_COLOR, data)});
    for (int i = 0; i < 768; ++i) ASSERT_EQ(platform::dac()[i], i % 64) << i;
    EXPECT_EQ(page.count(0xEE), PAGE);  // colours only
}

TEST(FlicsColor, SkipAndCountSetOnlyTheEntriesNamed) {
    dac_fill(7);
    Bytes data;
    put16(data, 2);
    for (uint8_t b : {16, 1, 63, 0, 0, 0, 1, 0, 63, 0}) data.push_back(b);
    Page page;
    apply(page, {chunk(flics::FLI_COLOR, data)});
    for (int e = 0; e < 256; ++e) {
        const uint8_t* rgb = platform::dac() + 3 * e;
        if (e == 16) {
            EXPECT_EQ(rgb[0], 63);
            EXPECT_EQ(rgb[1], 0);
            EXPECT_EQ(rgb[2], 0);
        } else if (e == 17) {
            EXPECT_EQ(rgb[0], 0);
            EXPECT_EQ(rgb[1], 63);
            EXPECT_EQ(rgb[2], 0);
        } else {
            ASSERT_TRUE(rgb[0] == 7 && rgb[1] == 7 && rgb[2] == 7) << e;
        }
    }
}

TEST(FlicsColor, EntriesPast255WrapToZero) {
    dac_fill(0);
    Bytes data;
    put16(data, 1);
    for (uint8_t b : {255, 2, 1, 2, 3, 4, 5, 6}) data.push_back(b);
    Page page;
    apply(page, {chunk(flics::FLI_COLOR, data)});
    EXPECT_EQ(platform::dac()[3 * 255], 1);
    EXPECT_EQ(platform::dac()[0], 4);
    EXPECT_EQ(platform::dac()[2], 6);
}

TEST(FlicsLineChange, LiteralAndRunPacketsChangeOnlyTheirPixels) {
    Page page;
    Bytes data;
    put16(data, 10);  // first line
    put16(data, 2);   // two lines
    for (uint8_t b : {1, 5, 2, 7, 8}) data.push_back(b);  // line 10: skip 5, two literals
    for (uint8_t b : {2, 0, 0xFD, 9, 3, 1, 4}) data.push_back(b);  // line 11: run of 3 nines, skip 3, literal 4
    apply(page, {chunk(flics::FLI_LC, data)});
    EXPECT_EQ(page.at(5, 10), 7);
    EXPECT_EQ(page.at(6, 10), 8);
    EXPECT_EQ(page.at(0, 11), 9);
    EXPECT_EQ(page.at(2, 11), 9);
    EXPECT_EQ(page.at(6, 11), 4);
    EXPECT_EQ(page.count(0xEE), PAGE - 6);
}

TEST(FlicsLineChange, ALineWithNoPacketsIsLeftAlone) {
    Page page;
    Bytes data;
    put16(data, 0);
    put16(data, 2);
    data.push_back(0);  // line 0 unchanged
    for (uint8_t b : {1, 0, 0xFF, 3}) data.push_back(b);  // line 1: one pixel of 3
    apply(page, {chunk(flics::FLI_LC, data)});
    EXPECT_EQ(page.at(0, 1), 3);
    EXPECT_EQ(page.count(0xEE), PAGE - 1);
}

Bytes brun_lines(int lines, const Bytes& line) {
    Bytes data;
    for (int i = 0; i < lines; ++i) data.insert(data.end(), line.begin(), line.end());
    return data;
}

TEST(FlicsByteRun, PositiveSizesAreRunsNegativeOnesLiterals) {
    Page page;
    // Every line: three runs (127, 127, 66) of colour 5 fill it.
    apply(page, {chunk(flics::FLI_BRUN, brun_lines(200, {3, 127, 5, 127, 5, 66, 5}))});
    EXPECT_EQ(page.count(5), PAGE);

    // Line 0: literals 1 2 3, an empty run that still eats its byte, a run of two 4s; the rest of the lines
    // start again at their own line start whatever was written.
    Bytes data = {3, 0xFD, 1, 2, 3, 0, 77, 2, 4};
    Bytes rest = brun_lines(199, {1, 1, 6});
    data.insert(data.end(), rest.begin(), rest.end());
    apply(page, {chunk(flics::FLI_BRUN, data)});
    EXPECT_EQ(page.at(0, 0), 1);
    EXPECT_EQ(page.at(2, 0), 3);
    EXPECT_EQ(page.at(3, 0), 4);
    EXPECT_EQ(page.at(4, 0), 4);
    EXPECT_EQ(page.at(5, 0), 5);
    EXPECT_EQ(page.at(0, 1), 6);
    EXPECT_EQ(page.at(1, 1), 5);
    EXPECT_EQ(page.at(0, 199), 6);
    EXPECT_EQ(page.count(77), 0u);
}

TEST(FlicsBlackAndCopy, CoverTheWholePage) {
    Page page(0xAA);
    apply(page, {chunk(flics::FLI_BLACK, {})});
    EXPECT_EQ(page.count(0), PAGE);

    Bytes picture(PAGE);
    for (std::size_t i = 0; i < PAGE; ++i) picture[i] = static_cast<uint8_t>(i * 7);
    apply(page, {chunk(flics::FLI_COPY, picture)});
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), page.bytes.begin()));
    EXPECT_TRUE(page.guard_intact());
}

TEST(FlicsFrame, UnknownKindsAreSteppedOverByTheirSize) {
    for (uint16_t kind : {4, 7, 18, 0, 0xFFFF}) {
        Page page(0xAA);
        apply(page, {chunk(kind, {1, 2, 3, 4, 5}), chunk(flics::FLI_BLACK, {})});
        EXPECT_EQ(page.count(0), PAGE) << kind;
    }
}

TEST(FlicsFrame, OnlyTheLow16BitsOfAChunkSizeStepOn) {
    Page page(0xAA);
    // SIZE 1000Ah steps 10 bytes: past its 4 data bytes to the black chunk.
    apply(page, {chunk(4, {1, 2, 3, 4}, 0x1000A), chunk(flics::FLI_BLACK, {})});
    EXPECT_EQ(page.count(0), PAGE);
}

TEST(FlicsFrame, ChunkCountsAbove32767MeanNone) {
    Page page(0xAA);
    apply(page, {chunk(flics::FLI_BLACK, {})}, 0x8000);
    EXPECT_EQ(page.count(0xAA), PAGE);
    apply(page, {}, 0);
    EXPECT_EQ(page.count(0xAA), PAGE);

    // A frame with nothing to apply still takes its one retrace (1/70 s of the headless clock).
    platform::wait_retrace();
    const uint64_t before = platform::milliseconds();
    apply(page, {}, 0);
    const uint64_t waited = platform::milliseconds() - before;
    EXPECT_TRUE(waited >= 14 && waited <= 15) << waited << " ms";
}

// ----- damaged frames -----------------------------------------------------------------------------------

TEST(FlicsDamaged, WritesPastThePageAreDropped) {
    Page page(0xAA);
    Bytes lc;
    put16(lc, 198);
    put16(lc, 5);  // lines 198 to 202: the last three are off the page
    for (int l = 0; l < 5; ++l) {
        lc.push_back(4);
        for (int p = 0; p < 4; ++p) {
            lc.push_back(255);
            lc.push_back(0x80);  // a run of 128
            lc.push_back(1);
        }
    }
    Bytes far;
    put16(far, 0xFFFF);
    put16(far, 1);
    for (uint8_t b : {1, 0, 0x81, 2}) far.push_back(b);
    // Byte-run lines of far more than 320 pixels, and more lines than the page holds.
    Bytes wide_brun = brun_lines(200, {4, 127, 3, 127, 3, 127, 3, 127, 3});
    apply(page, {chunk(flics::FLI_LC, lc), chunk(flics::FLI_LC, far)});
    apply(page, {chunk(flics::FLI_BRUN, wide_brun)});
    flics::UNCOMP_BRUN(wide_brun, page.data(), 400);
    EXPECT_TRUE(page.guard_intact());
    EXPECT_EQ(page.at(319, 199), 3);
}

TEST(FlicsDamaged, CutFramesStopWhereTheirDataEnds) {
    // A frame with every kind, cut at every length: the decoders stop at the end of the block.
    Bytes colors;
    put16(colors, 1);
    colors.push_back(0);
    colors.push_back(0);
    colors.resize(colors.size() + 768, 9);
    Bytes lc;
    put16(lc, 3);
    put16(lc, 2);
    for (uint8_t b : {2, 4, 3, 1, 2, 3, 0, 0xF0, 8, 1, 10, 0x85, 6}) lc.push_back(b);
    Bytes brun = brun_lines(200, {2, 0xF6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100, 11});
    Bytes copy(PAGE, 12);
    Bytes payload;
    for (const Bytes& c : {chunk(flics::FLI_COLOR, colors), chunk(flics::FLI_LC, lc), chunk(flics::FLI_BRUN, brun),
                           chunk(flics::FLI_COPY, copy)})
        payload.insert(payload.end(), c.begin(), c.end());
    flics::FRAME_HDR h{};
    h.CHUNKS = 4;
    Page page;
    for (std::size_t cut = 0; cut <= payload.size(); cut += (cut < 5000 ? 1 : 997)) {
        Bytes block(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(cut));
        flics::FRAMEUNCOMP(page.data(), h, block);
        flics::UNCOMP_DAC(block);
        flics::UNCOMP_LC(block, page.data());
        flics::UNCOMP_BRUN(block, page.data(), 200);
    }
    EXPECT_TRUE(page.guard_intact());
}

TEST(FlicsDamaged, RandomFramesStayInsideTheirBuffers) {
    uint32_t s = 12345;
    auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    const uint16_t kinds[] = {flics::FLI_COLOR, flics::FLI_LC, flics::FLI_BRUN, flics::FLI_BLACK, flics::FLI_COPY, 4};
    Page page;
    for (int round = 0; round < 400; ++round) {
        Bytes payload(next() % 3000);
        for (uint8_t& b : payload) b = static_cast<uint8_t>(next());
        // Plausible chunk headers now and then, with sizes that may point anywhere.
        for (std::size_t at = 0; at + 6 <= payload.size(); at += 1 + next() % 700) {
            flics::CHUNK_HDR c{static_cast<int32_t>(next() % 4 == 0 ? next() : next() % 900), kinds[next() % 6]};
            flics::store(c, payload.data() + at);
        }
        flics::FRAME_HDR h{};
        h.CHUNKS = static_cast<uint16_t>(next() % 8);
        flics::FRAMEUNCOMP(page.data(), h, payload);
    }
    EXPECT_TRUE(page.guard_intact());
}

TEST(FlicsDamaged, AZeroSizeChunkRepeatsButTheCountEndsIt) {
    Page page(0xAA);
    Bytes data;
    put16(data, 0);
    put16(data, 1);
    for (uint8_t b : {1, 0, 0xFF, 1}) data.push_back(b);
    apply(page, {chunk(flics::FLI_LC, data, 0)}, 32767);
    EXPECT_EQ(page.at(0, 0), 1);
    EXPECT_EQ(page.count(0xAA), PAGE - 1);
}

}  // namespace

namespace {

// A chunk whose size is 0 modulo 65536 is met again for every chunk the count has left; each kind gives the
// same picture and colours twice as once, so the frame ends with what one application gives.
TEST(FlicsDamaged, AChunkThatStepsNowhereIsAppliedOnce) {
    Bytes picture(PAGE + 6000);  // a 70 KB frame
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + 3);
    Page page(0xAA);
    apply(page, {chunk(flics::FLI_COPY, picture, 0x10000)}, 32767);
    EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + PAGE, page.data()));
    EXPECT_TRUE(page.guard_intact());

    Bytes colours;
    put16(colours, 1);
    colours.insert(colours.end(), {5, 2, 10, 20, 30, 40, 50, 60});
    dac_fill(0);
    apply(page, {chunk(flics::FLI_COLOR, colours, 0)}, 32767);
    EXPECT_EQ(platform::dac()[3 * 5 + 0], 10);
    EXPECT_EQ(platform::dac()[3 * 6 + 2], 60);
    EXPECT_EQ(platform::dac()[3 * 7 + 0], 0);
}

}  // namespace
