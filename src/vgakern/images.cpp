// VGAKERN: the image blits. Images and rectangles go onto the page at offset 320*y + x per row; a row that
// runs past column 319 carries on in the next row, as it always did. Nothing is read past the image's own
// buffer and nothing is written outside the page.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace vgakern {

std::array<bool, 256> THDMAT = [] {
    std::array<bool, 256> set{};
    set[0] = true;
    return set;
}();

IMAGE::IMAGE(uint16_t width, uint16_t height, const uint8_t* pixels)
    : bytes(4 + static_cast<std::size_t>(width) * height, 0) {
    bytes[0] = static_cast<uint8_t>(width);
    bytes[1] = static_cast<uint8_t>(width >> 8);
    bytes[2] = static_cast<uint8_t>(height);
    bytes[3] = static_cast<uint8_t>(height >> 8);
    if (pixels) std::memcpy(bytes.data() + 4, pixels, bytes.size() - 4);
}

namespace {

constexpr int32_t page_end = static_cast<int32_t>(page_size);

// One row of a blit: count bytes from src to the page at offset dest, the part outside the page dropped.
// The copier gets (destination, source, length) of the part that stays.
template <typename Copy>
inline void clipped_row(uint8_t* page, int32_t dest, const uint8_t* src, int32_t count, Copy copy) {
    int32_t skip = 0;
    if (dest < 0) {
        skip = -dest;
        if (skip >= count) return;
    }
    const int32_t end = std::min(dest + count, page_end);
    if (dest + skip >= end) return;
    copy(page + dest + skip, src + skip, static_cast<std::size_t>(end - dest - skip));
}

// Draws rows of row_bytes bytes, the source advancing by row_bytes per row, the destination by 320.
// Only as many rows (and of the last row, bytes) as the image's buffer really holds are drawn.
template <typename Copy>
void blit(int32_t x, int32_t y, const uint8_t* src, std::size_t available, uint32_t row_bytes, uint32_t rows,
          Copy copy) {
    uint8_t* page = SCN;
    if (!page || row_bytes == 0 || rows == 0) return;
    int32_t dest = y * 320 + x;
    const std::size_t full_rows = available / row_bytes;
    const uint32_t whole = static_cast<uint32_t>(std::min<std::size_t>(rows, full_rows));
    // The common case: every row inside the page.
    if (whole > 0 && dest >= 0 && dest + static_cast<int64_t>(whole - 1) * 320 + row_bytes <= page_end) {
        for (uint32_t r = 0; r < whole; ++r, dest += 320, src += row_bytes) copy(page + dest, src, row_bytes);
    } else {
        for (uint32_t r = 0; r < whole; ++r, dest += 320, src += row_bytes) {
            if (dest >= page_end) return;
            clipped_row(page, dest, src, static_cast<int32_t>(row_bytes), copy);
        }
    }
    if (whole < rows) {
        // A damaged image claims more than its buffer holds: draw the bytes there are and stop.
        const std::size_t rest = available - static_cast<std::size_t>(whole) * row_bytes;
        if (rest > 0 && dest < page_end) clipped_row(page, dest, src, static_cast<int32_t>(rest), copy);
    }
}

// The copiers are function objects so that the row loop inlines them.
struct copy_bytes {
    void operator()(uint8_t* d, const uint8_t* s, std::size_t n) const { std::memcpy(d, s, n); }
};

// Colour 0 is transparent. Sixteen or eight pixels at a time: a byte of the mask is FFh where the source
// is 0 (sixteen) or is not 0 (eight).
struct copy_matte {
    void operator()(uint8_t* d, const uint8_t* s, std::size_t n) const {
        constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        constexpr uint64_t high = 0x8080808080808080ull;
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            using bytes16 = uint8_t __attribute__((vector_size(16)));
            bytes16 src, dst;
            std::memcpy(&src, s + i, 16);
            std::memcpy(&dst, d + i, 16);
            dst = src | (dst & reinterpret_cast<bytes16>(src == 0));
            std::memcpy(d + i, &dst, 16);
        }
        for (; i + 8 <= n; i += 8) {
            uint64_t src, dst;
            std::memcpy(&src, s + i, 8);
            if (src == 0) continue;
            std::memcpy(&dst, d + i, 8);
            const uint64_t set = (((src & low7) + low7) | src) & high;
            const uint64_t mask = (set >> 7) * 0xFF;
            dst = src | (dst & ~mask);
            std::memcpy(d + i, &dst, 8);
        }
        for (; i < n; ++i) {
            const uint8_t v = s[i];
            if (v) d[i] = v;
        }
    }
};

}  // namespace

void FASTPUT(int16_t X1, int16_t Y1, const IMAGE& IMAGE) {
    blit(X1, Y1, IMAGE.pixels(), IMAGE.pixel_bytes(), IMAGE.width(), IMAGE.height(), copy_bytes{});
}

// The corner is passed as words; the row start is worked out as for the signed corner, so a position
// computed as a small negative number lands where it always did.
void FBITDRAW(uint16_t X, uint16_t Y, const IMAGE& BUFF) {
    blit(static_cast<int16_t>(X), static_cast<int16_t>(Y), BUFF.pixels(), BUFF.pixel_bytes(), BUFF.width(),
         BUFF.height(), copy_matte{});
}

// In 16-bit units: an odd width loses its last column and the next row starts one byte early in the image.
void FASTWPUT(int16_t X1, int16_t Y1, const IMAGE& IMAGE) {
    const uint32_t units = IMAGE.width() / 2u;
    blit(X1, Y1, IMAGE.pixels(), IMAGE.pixel_bytes(), units * 2u, IMAGE.height(), copy_bytes{});
}

// Both buffers are whole pages. An odd span leaves its rightmost column uncopied.
void FASTWMATTE(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, const uint8_t* FROM, uint8_t* TOO) {
    if (!FROM || !TOO) return;
    const int32_t units = (X2 - X1 + 1) / 2;
    const int32_t rows = Y2 - Y1 + 1;
    if (units <= 0 || rows <= 0) return;
    const int32_t bytes = units * 2;
    int32_t start = Y1 * 320 + X1;
    for (int32_t r = 0; r < rows && start < page_end; ++r, start += 320) {
        int32_t from = std::max<int32_t>(start, 0);
        int32_t to = std::min<int32_t>(start + bytes, page_end);
        if (from < to) std::memmove(TOO + from, FROM + from, static_cast<std::size_t>(to - from));
    }
}

}  // namespace vgakern
