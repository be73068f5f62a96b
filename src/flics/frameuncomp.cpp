// Frame decoding: the five chunk kinds of an FLI picture frame, straight from the payload into the page.
#include <algorithm>
#include <cstring>

#include "flics/flics.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace flics {

namespace {

constexpr std::size_t LINE = 320;
constexpr std::size_t PAGE = vgakern::page_size;

// Bytes read from the payload and written to the page within one frame. Each chunk's data runs on to the end
// of the payload and only the low 16 bits of its size step on, so a hostile frame can have its chunks read
// the same 64 KB thousands of times; a frame stops once it has done this much: sixteen whole pictures read and
// drawn, far more than any real frame needs (one or two), and little enough for a frame to cost a few
// milliseconds at most.
constexpr std::size_t frame_work = 16 * (64 * 1024 + PAGE);
std::size_t work = 0;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t le32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Reads a chunk's data front to back and never past its end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : data_(data) {}
    bool byte(uint8_t& out) {
        if (at_ >= data_.size()) return false;
        out = data_[at_++];
        ++work;
        return true;
    }
    bool word(uint16_t& out) {
        if (data_.size() - at_ < 2) return false;
        out = le16(data_.data() + at_);
        at_ += 2;
        work += 2;
        return true;
    }
    // Up to count bytes; fewer when the data ends first.
    std::span<const uint8_t> take(std::size_t count) {
        std::size_t n = std::min(count, data_.size() - at_);
        auto part = data_.subspan(at_, n);
        at_ += n;
        work += n;
        return part;
    }

private:
    std::span<const uint8_t> data_;
    std::size_t at_ = 0;
};

// Writes into the page; whatever would land past its end is dropped.
void fill(uint8_t* page, std::size_t pos, std::size_t count, uint8_t value) {
    if (pos >= PAGE) return;
    std::memset(page + pos, value, std::min(count, PAGE - pos));
    work += std::min(count, PAGE - pos);
}
void copy(uint8_t* page, std::size_t pos, std::span<const uint8_t> bytes) {
    if (pos >= PAGE || bytes.empty()) return;
    std::memcpy(page + pos, bytes.data(), std::min(bytes.size(), PAGE - pos));
    work += std::min(bytes.size(), PAGE - pos);
}

}  // namespace

void load(const uint8_t* p, FLI_HDR& h) {
    h.SIZE = le32(p);
    h.MAGIC = le16(p + 4);
    h.FRAMES = le16(p + 6);
    h.WIDTH = le16(p + 8);
    h.HEIGHT = le16(p + 10);
    h.DEPTH = le16(p + 12);
    h.NEXT = le16(p + 14);
    h.SPEED = le32(p + 16);
    h.FRIT = le32(p + 20);
    std::memcpy(h.RESERVED, p + 24, sizeof h.RESERVED);
}

void load(const uint8_t* p, FRAME_HDR& h) {
    h.SIZE = le32(p);
    h.MAGIC = le16(p + 4);
    h.CHUNKS = le16(p + 6);
    std::memcpy(h.RESERVED, p + 8, sizeof h.RESERVED);
}

void load(const uint8_t* p, CHUNK_HDR& h) {
    h.SIZE = le32(p);
    h.KIND = le16(p + 4);
}

void store(const FLI_HDR& h, uint8_t* p) {
    put32(p, h.SIZE);
    put16(p + 4, h.MAGIC);
    put16(p + 6, h.FRAMES);
    put16(p + 8, h.WIDTH);
    put16(p + 10, h.HEIGHT);
    put16(p + 12, h.DEPTH);
    put16(p + 14, h.NEXT);
    put32(p + 16, h.SPEED);
    put32(p + 20, h.FRIT);
    std::memcpy(p + 24, h.RESERVED, sizeof h.RESERVED);
}

void store(const FRAME_HDR& h, uint8_t* p) {
    put32(p, h.SIZE);
    put16(p + 4, h.MAGIC);
    put16(p + 6, h.CHUNKS);
    std::memcpy(p + 8, h.RESERVED, sizeof h.RESERVED);
}

void store(const CHUNK_HDR& h, uint8_t* p) {
    put32(p, h.SIZE);
    put16(p + 4, h.KIND);
}

void WFILLCHAR(uint8_t* F, uint16_t C, uint8_t B) { std::memset(F, B, C); }

void WMOVE(const uint8_t* F, uint8_t* T, uint16_t S) { std::memmove(T, F, 2 * static_cast<std::size_t>(S)); }

void UNCOMP_DAC(std::span<const uint8_t> BUFF) {
    Reader in(BUFF);
    uint16_t packets;
    if (!in.word(packets)) return;
    uint8_t e = 0;  // the DAC's write index is one byte: entries past 255 wrap to 0 as on the card
    for (uint16_t p = 0; p < packets; ++p) {
        uint8_t skip, count;
        if (!in.byte(skip) || !in.byte(count)) return;
        e = static_cast<uint8_t>(e + skip);
        int n = count == 0 ? 256 : count;
        for (int i = 0; i < n; ++i) {
            auto rgb = in.take(3);
            if (rgb.size() < 3) return;
            platform::set_dac_entry(e, rgb[0], rgb[1], rgb[2]);
            ++e;
        }
    }
}

void UNCOMP_LC(std::span<const uint8_t> BUFF, uint8_t* B2) {
    Reader in(BUFF);
    uint16_t first, lines;
    if (!in.word(first) || !in.word(lines)) return;
    std::size_t line_start = LINE * first;
    for (uint16_t l = 0; l < lines; ++l, line_start += LINE) {
        std::size_t pos = line_start;
        uint8_t packets;
        if (!in.byte(packets)) return;
        for (uint8_t p = 0; p < packets; ++p) {
            uint8_t skip, size_byte;
            if (!in.byte(skip) || !in.byte(size_byte)) return;
            pos += skip;
            auto size = static_cast<int8_t>(size_byte);
            if (size >= 0) {
                auto bytes = in.take(static_cast<std::size_t>(size));
                copy(B2, pos, bytes);
                if (bytes.size() < static_cast<std::size_t>(size)) return;
                pos += bytes.size();
            } else {
                uint8_t value;
                if (!in.byte(value)) return;
                fill(B2, pos, static_cast<std::size_t>(-size), value);
                pos += static_cast<std::size_t>(-size);
            }
        }
    }
}

void UNCOMP_BRUN(std::span<const uint8_t> BUFF, uint8_t* B2, uint16_t HEIGHT) {
    Reader in(BUFF);
    std::size_t line_start = 0;
    for (uint16_t l = 0; l < HEIGHT; ++l, line_start += LINE) {
        std::size_t pos = line_start;
        uint8_t packets;
        if (!in.byte(packets)) return;
        for (uint8_t p = 0; p < packets; ++p) {
            uint8_t size_byte;
            if (!in.byte(size_byte)) return;
            auto size = static_cast<int8_t>(size_byte);
            if (size >= 0) {  // the reverse of FLI_LC: a positive size is a run
                uint8_t value;
                if (!in.byte(value)) return;
                fill(B2, pos, static_cast<std::size_t>(size), value);
                pos += static_cast<std::size_t>(size);
            } else {
                auto bytes = in.take(static_cast<std::size_t>(-size));
                copy(B2, pos, bytes);
                if (bytes.size() < static_cast<std::size_t>(-size)) return;
                pos += bytes.size();
            }
        }
    }
}

void FRAMEUNCOMP(uint8_t* VIRT, const FRAME_HDR& FHDR, std::span<const uint8_t> CBUF) {
    vgakern::VSINC();
    // The count is compared as a signed 16-bit number: above 32767 means no chunks.
    const auto chunks = static_cast<int16_t>(FHDR.CHUNKS);
    std::size_t pos = 0;
    work = 0;
    for (int16_t c = 0; c < chunks && work < frame_work; ++c) {
        if (CBUF.size() < sizeof(CHUNK_HDR) || pos > CBUF.size() - sizeof(CHUNK_HDR)) return;  // frame ends
        CHUNK_HDR head;
        load(CBUF.data() + pos, head);
        // A chunk's data may reach to the end of the payload; its SIZE only says where the next one starts.
        auto data = CBUF.subspan(pos + sizeof(CHUNK_HDR));
        switch (head.KIND) {
            case FLI_COLOR: UNCOMP_DAC(data); break;
            case FLI_LC: UNCOMP_LC(data, VIRT); break;
            case FLI_BLACK:
                WFILLCHAR(VIRT, static_cast<uint16_t>(PAGE), 0);
                work += PAGE;
                break;
            case FLI_BRUN: UNCOMP_BRUN(data, VIRT, 200); break;
            case FLI_COPY:
                if (data.size() >= PAGE) {
                    WMOVE(data.data(), VIRT, static_cast<uint16_t>(PAGE / 2));
                    work += 2 * PAGE;
                } else
                    copy(VIRT, 0, data);  // a short picture: what there is of it
                break;
            default: break;
        }
        // Only the low 16 bits step on. A step of 0 would apply the same chunk again for every chunk left, and
        // each kind gives the same picture twice as once: the frame is done.
        const auto step = static_cast<uint16_t>(head.SIZE);
        if (step == 0) return;
        pos += step;
    }
}

}  // namespace flics
