// FLI writing: the published layout, with byte-run pictures, line changes and the game's sound records.
#include <algorithm>
#include <stdexcept>

#include "flics/flics.h"
#include "animation/intro.h"

namespace intro {

namespace {

// The chunk: its 6-byte header, then the data.
std::vector<uint8_t> chunk(uint16_t kind, const std::vector<uint8_t>& data) {
    // The size field counts the header as well as the data, so an empty chunk still records
    // sizeof(CHUNK_HDR).
    std::vector<uint8_t> out(sizeof(flics::CHUNK_HDR) + data.size());
    flics::CHUNK_HDR h{static_cast<int32_t>(out.size()), kind};
    flics::store(h, out.data());
    std::copy(data.begin(), data.end(), out.begin() + sizeof(flics::CHUNK_HDR));
    return out;
}

// Little-endian: the low byte goes first, so 0x0102 is written as 02 01.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Length of the run of equal bytes at row[x], at most `limit`.
int run_at(const uint8_t* row, int x, int end, int limit) {
    // The count starts at 1, so the result is never below 1. For bytes 5 5 5 7 at x = 0, the
    // result is 3.
    int n = 1;
    while (x + n < end && n < limit && row[x + n] == row[x]) ++n;
    return n;
}

// One line of a byte-run picture: a positive size is a run, a negative one a stretch of literal bytes.
void brun_line(std::vector<uint8_t>& out, const uint8_t* row) {
    std::vector<uint8_t> packets;
    int count = 0;
    int x = 0;
    while (x < page_width) {
        int run = run_at(row, x, page_width, 127);
        // Runs of 3 or more become a (count, byte) packet. Anything shorter joins a literal
        // stretch, because a 2-byte run packet saves nothing.
        if (run >= 3) {
            packets.push_back(static_cast<uint8_t>(run));
            packets.push_back(row[x]);
            x += run;
        } else {
            int start = x;
            while (x < page_width && x - start < 127 && run_at(row, x, page_width, 3) < 3) ++x;
            if (x == start) ++x;  // never an empty stretch
            int n = x - start;
            packets.push_back(static_cast<uint8_t>(-n));
            packets.insert(packets.end(), row + start, row + x);
        }
        ++count;
    }
    // The packet count must fit in the single byte that leads the line.
    if (count > 255) throw std::logic_error("byte-run line with more than 255 packets");
    out.push_back(static_cast<uint8_t>(count));
    out.insert(out.end(), packets.begin(), packets.end());
}

// The packets of one changed line. Unchanged gaps of up to two pixels are sent along as literals, which is
// cheaper than a new packet; a gap wider than a skip byte gets empty packets to cross it.
void lc_line(std::vector<uint8_t>& out, const uint8_t* before, const uint8_t* after) {
    std::vector<uint8_t> packets;
    int count = 0;
    int cursor = 0;
    int x = 0;
    // A skip byte holds at most 255. For a skip of 300, this emits one packet of skip 255 with
    // count 0 and returns 45 for the real packet.
    auto emit_skip = [&](int skip) {
        while (skip > 255) {
            packets.push_back(255);
            packets.push_back(0);  // copies nothing
            ++count;
            skip -= 255;
        }
        return skip;
    };
    while (true) {
        while (x < page_width && before[x] == after[x]) ++x;
        if (x >= page_width) break;
        int end = x + 1;  // one past the last changed pixel of this stretch
        // Probing runs up to two pixels past `end`, so changes at 10 and 13 merge into one stretch
        // ending at 14, while changes at 10 and 14 do not.
        for (int probe = end; probe < page_width && probe - end <= 2; ++probe)
            if (before[probe] != after[probe]) end = probe + 1;
        int skip = emit_skip(x - cursor);
        bool first = true;
        while (x < end) {
            int run = run_at(after, x, end, 127);
            // Only the first packet of a stretch carries the skip; later packets follow straight
            // on from the one before.
            packets.push_back(static_cast<uint8_t>(first ? skip : 0));
            first = false;
            if (run >= 3) {
                // Line changes use the opposite sign from byte-run pictures: here a negative count
                // is a repeat and a positive count is literal bytes.
                packets.push_back(static_cast<uint8_t>(-run));
                packets.push_back(after[x]);
                x += run;
            } else {
                int start = x;
                while (x < end && x - start < 127 && run_at(after, x, end, 3) < 3) ++x;
                if (x == start) ++x;
                packets.push_back(static_cast<uint8_t>(x - start));
                packets.insert(packets.end(), after + start, after + x);
            }
            ++count;
        }
        // The inner loop leaves x equal to `end`, and the next stretch's skip is measured from
        // this point.
        cursor = end;
    }
    if (count > 255) throw std::logic_error("line change with more than 255 packets");
    out.push_back(static_cast<uint8_t>(count));
    out.insert(out.end(), packets.begin(), packets.end());
}

}  // namespace

std::vector<uint8_t> chunk_color(const uint8_t* rgb6) {
    std::vector<uint8_t> out;
    put16(out, 1);      // one packet:
    out.push_back(0);   // skip nothing,
    out.push_back(0);   // 256 entries
    // The 768 bytes are 256 entries of three 6-bit components each, copied unchanged.
    out.insert(out.end(), rgb6, rgb6 + 768);
    return chunk(flics::FLI_COLOR, out);
}

std::vector<uint8_t> chunk_brun(const uint8_t* page) {
    std::vector<uint8_t> out;
    // Every row is packed in order, and nothing records the line count.
    for (int y = 0; y < page_height; ++y) brun_line(out, page + y * page_width);
    return chunk(flics::FLI_BRUN, out);
}

std::vector<uint8_t> chunk_lc(const uint8_t* before, const uint8_t* after) {
    // Only rows from the first changed one to the last are written. Unchanged rows between them
    // still get a line, which lc_line writes as a single zero packet count.
    int first = -1, last = -1;
    for (int y = 0; y < page_height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * page_width;
        bool same = std::equal(before + at, before + at + page_width, after + at);
        if (!same) {
            if (first < 0) first = y;
            last = y;
        }
    }
    if (first < 0) return {};
    std::vector<uint8_t> out;
    // For example, if rows 10 to 12 changed, this writes start row 10 and line count 3.
    put16(out, static_cast<uint16_t>(first));
    put16(out, static_cast<uint16_t>(last - first + 1));
    for (int y = first; y <= last; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * page_width;
        lc_line(out, before + at, after + at);
    }
    return chunk(flics::FLI_LC, out);
}

std::vector<uint8_t> picture_record(const std::vector<std::vector<uint8_t>>& chunks) {
    // The 16 header bytes are reserved first and filled in once the total size is known.
    std::vector<uint8_t> out(16);
    for (const auto& c : chunks) out.insert(out.end(), c.begin(), c.end());
    if (out.size() - 16 > 0xFFFF) throw std::logic_error("picture record over 65535 bytes");
    flics::FRAME_HDR h{};
    h.SIZE = static_cast<int32_t>(out.size());
    h.MAGIC = flics::fli_frame_magic;
    // Zero chunks are allowed; change_record uses that for a picture that does not change.
    h.CHUNKS = static_cast<uint16_t>(chunks.size());
    flics::store(h, out.data());
    return out;
}

std::vector<uint8_t> sound_record(const std::vector<uint8_t>& voc) {
    // A sound record has the same 16-byte header with the voice magic, followed by the voice file
    // bytes; no size limit is checked here.
    std::vector<uint8_t> out(16);
    out.insert(out.end(), voc.begin(), voc.end());
    flics::FRAME_HDR h{};
    h.SIZE = static_cast<int32_t>(out.size());
    h.MAGIC = flics::VOC_MAGIC;
    flics::store(h, out.data());
    return out;
}

std::vector<uint8_t> fli_file(const std::vector<std::vector<uint8_t>>& records, uint16_t speed) {
    // The 128 header bytes are filled in last, so SIZE is the length of the whole file.
    std::vector<uint8_t> out(128);
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    flics::FLI_HDR h{};
    h.SIZE = static_cast<int32_t>(out.size());
    h.MAGIC = flics::fli_file_magic;
    h.FRAMES = static_cast<uint16_t>(records.size() - 1);
    h.WIDTH = page_width;
    h.HEIGHT = page_height;
    h.DEPTH = 8;
    // The caller's speed is stored as given; width, height and the depth of 8 are fixed.
    h.SPEED = speed;
    flics::store(h, out.data());
    return out;
}

}  // namespace intro
