// PNG files: the screenshots and the asset tool's exports.
#include "platform/png.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {

// Writes v most significant byte first, as PNG stores every number; 13 becomes 00 00 00 0D.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Appends one PNG chunk: its length counts only data, while the CRC covers the four type bytes and
// the data but not the length, so the sum starts at `start`, after the length.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

// rgba holds height rows of width*4 bytes; false on a size of zero or less, a failed compression
// or a failed write.
bool write_png(const std::string& path, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(height) * (width * 4 + 1));
    for (int y = 0; y < height; ++y) {
        // Each row begins with its filter type byte; 0 leaves the row as it is.
        raw.push_back(0);  // no filter
        const uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
        raw.insert(raw.end(), row, row + static_cast<std::size_t>(width) * 4);
    }
    // compressBound is the worst case, so compress2 cannot run out of room; it writes the real
    // size back into packed_size.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packed_size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered bytes may fail only when fclose flushes them, so its result counts too.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// A negative transparent keeps every pixel opaque. Pixel p reads rgb6[3p..3p+2], so rgb6 needs
// entries for every value the pixels use; p=5 reads 15 to 17.
void indexed_to_rgba(const uint8_t* pixels, std::size_t count, const uint8_t* rgb6, uint8_t* rgba,
                     int transparent) {
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t p = pixels[i];
        rgba[4 * i + 0] = expand6(rgb6[3 * p + 0]);
        rgba[4 * i + 1] = expand6(rgb6[3 * p + 1]);
        rgba[4 * i + 2] = expand6(rgb6[3 * p + 2]);
        rgba[4 * i + 3] = (transparent >= 0 && p == transparent) ? 0 : 255;
    }
}

}  // namespace platform
