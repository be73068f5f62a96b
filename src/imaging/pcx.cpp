// IMAGING: the PCX loader. The file is read in pieces of at most 32767 bytes and each piece is run-length
// decoded straight into the active page; a run whose count ends one piece is finished by the next.
#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <new>

#include "imaging/imaging.h"
#include "platform/platform.h"

namespace imaging {

vgakern::RGBLIST RGB256{};

namespace {

constexpr uint16_t BUFFSIZE = 0x7FFF;
constexpr uint8_t palette_marker = 12;

// The decoder's state, kept across pieces.
std::unique_ptr<uint8_t[]> SCRATCH;
uint16_t DATALENGTH = 0;
uint8_t REPEATCOUNT = 0;
bool run_pending = false;  // a count has come and its value has not
uint32_t VIDEO_INDEX = 0;
platform::File pcx_file;
std::string pcx_name;  // for the stop's message

// Pixels beyond the end of the page are dropped: a picture never spills past its 64000 bytes.
inline void put(uint8_t* page, uint8_t value, uint32_t count) {
    if (!page || VIDEO_INDEX >= vgakern::page_size) {
        VIDEO_INDEX += count;
        return;
    }
    const uint32_t room = static_cast<uint32_t>(vgakern::page_size) - VIDEO_INDEX;
    std::memset(page + VIDEO_INDEX, value, std::min(count, room));
    VIDEO_INDEX += count;
}

void DECODEPCX256() {
    uint8_t* page = vgakern::SCN;
    const uint8_t* data = SCRATCH.get();
    for (uint16_t i = 0; i < DATALENGTH; ++i) {
        const uint8_t byte = data[i];
        if (run_pending) {
            put(page, byte, REPEATCOUNT);
            run_pending = false;
        } else if (byte >= 0xC0) {
            REPEATCOUNT = byte & 0x3F;
            run_pending = true;
        } else {
            put(page, byte, 1);
        }
    }
}

void CLEANUP() {
    pcx_file.close();
    SCRATCH.reset();
}

// Once the file is open every read and seek must succeed.
void must(int code) {
    if (code != 0) {
        CLEANUP();
        platform::runtime_error(code, pcx_name);
    }
}

}  // namespace

int16_t LOADPCX(std::string_view PFILENAME) {
    if (const int code = pcx_file.open(PFILENAME); code != 0) return static_cast<int16_t>(code);
    pcx_name = PFILENAME;
    SCRATCH.reset(new (std::nothrow) uint8_t[BUFFSIZE]);
    if (!SCRATCH) {
        pcx_file.close();
        platform::out_of_memory();
    }
    uint8_t head[2];
    must(pcx_file.read_exact(head, sizeof head));
    const uint16_t VERSION = static_cast<uint16_t>(head[0] | (head[1] << 8));
    if ((VERSION >> 8) < 5) {
        CLEANUP();
        return 1;
    }
    const int64_t PALETTE_START = pcx_file.size() - 769;
    must(pcx_file.seek(128));
    int64_t TOTAL_READ = 128;
    REPEATCOUNT = 0;
    run_pending = false;
    VIDEO_INDEX = 0;
    do {
        std::size_t got = 0;
        must(pcx_file.read(SCRATCH.get(), BUFFSIZE, got));
        TOTAL_READ += static_cast<int64_t>(got);
        int64_t length = static_cast<int64_t>(got);
        // The marker and the palette are never decoded as pixels.
        if (TOTAL_READ > PALETTE_START) length -= TOTAL_READ - PALETTE_START;
        DATALENGTH = static_cast<uint16_t>(std::max<int64_t>(length, 0));
        DECODEPCX256();
    } while (!pcx_file.eof() && TOTAL_READ < PALETTE_START);

    // A file too short to hold a palette has no marker either.
    if (PALETTE_START < 0) {
        CLEANUP();
        return 255;
    }
    must(pcx_file.seek(PALETTE_START));
    uint8_t PALETTE_FLAG = 0;
    must(pcx_file.read_exact(&PALETTE_FLAG, 1));
    if (PALETTE_FLAG != palette_marker) {
        CLEANUP();
        return 255;
    }
    vgakern::RGBLIST colours;
    must(pcx_file.read_exact(colours.data(), sizeof colours));
    uint8_t* raw = reinterpret_cast<uint8_t*>(colours.data());
    for (std::size_t i = 0; i < sizeof colours; ++i) raw[i] >>= 2;  // 8-bit components to 6-bit DAC values
    RGB256 = colours;
    CLEANUP();
    return 0;
}

}  // namespace imaging
