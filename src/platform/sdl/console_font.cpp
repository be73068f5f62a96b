// Reading a Linux console font into the code page 437 layout of the PC's text mode.
#include "platform/sdl/console_font.h"

#include <zlib.h>

#include <cstring>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Characters 1-31 and 127 are pictures on the PC's screen, not control codes.
constexpr char32_t cp437_low[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Unicode for characters 128 to 255, indexed by ch - 128.
constexpr char32_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// These three codes stay empty in every font: they never get a box and are never copied from a
// file.
bool blank_char(uint8_t ch) { return ch == 0 || ch == ' ' || ch == 0xFF; }

// Little-endian 32-bit read, as PSF2 stores its header fields.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The parts of a PSF file that matter here, checked against the file's length.
struct Psf {
    // Points into the caller's bytes; it is valid only while they live.
    const unsigned char* glyphs = nullptr;
    uint32_t count = 0;        // glyphs in the file
    uint32_t bytes_per_glyph = 0;
    uint32_t height = 0;       // rows per glyph, one byte per row (8 pixels wide)
    // Filled from the file's Unicode table; the first glyph listed for a code point wins.
    std::unordered_map<char32_t, uint32_t> by_unicode;  // empty: the glyphs are in code page order
};

// PSF1 has a 4-byte header (two magic bytes, mode, height), then count glyphs of height bytes
// each. Height 16 with 256 glyphs puts the table at 4 + 4096 = 4100.
bool read_psf1(const unsigned char* p, std::size_t size, Psf& psf) {
    if (size < 4) return false;
    const uint8_t mode = p[2];
    psf.height = p[3];
    psf.bytes_per_glyph = psf.height;
    psf.count = (mode & 0x01) ? 512 : 256;
    const std::size_t table = 4 + std::size_t(psf.count) * psf.bytes_per_glyph;
    if (psf.height == 0 || table > size) return false;
    psf.glyphs = p + 4;
    // Mode bits 1 and 2 say a Unicode table follows the glyphs.
    if (!(mode & 0x06)) return true;
    // Per glyph: 16-bit code points, 0FFFEh starts the multi-character sequences, 0FFFFh ends the glyph.
    std::size_t at = table;
    // Both loops stop at the end of the data, so a cut-off table maps fewer glyphs instead of
    // reading past it.
    for (uint32_t g = 0; g < psf.count && at + 1 < size; ++g) {
        bool sequences = false;
        while (at + 1 < size) {
            const uint16_t u = uint16_t(p[at] | p[at + 1] << 8);
            at += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) sequences = true;
            else if (!sequences) psf.by_unicode.try_emplace(u, g);
        }
    }
    return true;
}

// Only fonts up to 8 pixels wide with one byte per row are accepted, matching the 8-pixel cells.
bool read_psf2(const unsigned char* p, std::size_t size, Psf& psf) {
    if (size < 32) return false;
    const uint32_t header_size = le32(p + 8), flags = le32(p + 12);
    psf.count = le32(p + 16);
    psf.bytes_per_glyph = le32(p + 20);
    psf.height = le32(p + 24);
    const uint32_t width = le32(p + 28);
    if (width == 0 || width > 8 || psf.height == 0 || psf.bytes_per_glyph != psf.height) return false;
    if (header_size < 32 || header_size > size || psf.count == 0 || psf.count > 65536) return false;
    // Computed in 64 bits so a huge count cannot wrap around, and checked against the bytes after
    // the header.
    if (uint64_t(psf.count) * psf.bytes_per_glyph > size - header_size) return false;
    psf.glyphs = p + header_size;
    if (!(flags & 0x01)) return true;
    // Per glyph: UTF-8 characters, 0FEh starts the multi-character sequences, 0FFh ends the glyph.
    std::size_t at = header_size + std::size_t(psf.count) * psf.bytes_per_glyph;
    for (uint32_t g = 0; g < psf.count && at < size; ++g) {
        bool sequences = false;
        while (at < size) {
            const unsigned char b = p[at];
            if (b == 0xFF) {
                ++at;
                break;
            }
            if (b == 0xFE) {
                sequences = true;
                ++at;
                continue;
            }
            // Decodes one UTF-8 character, where extra counts its continuation bytes. C3 A9 gives
            // (0x03 << 6) | 0x29 = 0xE9. A character that is cut short leaves extra above zero and
            // is skipped.
            int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
            char32_t u = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : extra == 1 ? (b & 0x1F) : b;
            ++at;
            for (; extra > 0 && at < size && (p[at] & 0xC0) == 0x80; --extra, ++at) u = u << 6 | (p[at] & 0x3F);
            if (!sequences && extra == 0) psf.by_unicode.try_emplace(u, g);
        }
    }
    return true;
}

// A height of 8 gives top 4, filling rows 4 to 11. A height of 18 copies 16 rows at top 0 and
// drops the last two.
void copy_glyph(const Psf& psf, uint32_t index, std::array<uint8_t, glyph_height>& out) {
    out.fill(0);
    const unsigned char* g = psf.glyphs + std::size_t(index) * psf.bytes_per_glyph;
    // A shorter font sits centred in the 16-row cell; a taller one loses its bottom rows.
    const uint32_t rows = psf.height < uint32_t(glyph_height) ? psf.height : glyph_height;
    const uint32_t top = (glyph_height - rows) / 2;
    std::memcpy(out.data() + top, g, rows);
}

}  // namespace

// 32 to 126 are plain ASCII; 127 is drawn as its own picture.
char32_t cp437_to_unicode(uint8_t ch) {
    if (ch < 32) return cp437_low[ch];
    if (ch == 127) return 0x2302;
    if (ch < 128) return ch;
    return cp437_high[ch - 128];
}

// The box covers rows 2 to 13: 0xFE draws the top and bottom bars over columns 0 to 6, and 0x82
// sets the sides at columns 0 and 6.
void fill_box_font(ConsoleFont& font) {
    std::array<uint8_t, glyph_height> box{};
    for (int y = 2; y <= 13; ++y) box[y] = 0x82;
    box[2] = box[13] = 0xFE;
    for (int ch = 0; ch < 256; ++ch) {
        if (blank_char(uint8_t(ch))) font.glyphs[ch].fill(0);
        else font.glyphs[ch] = box;
    }
    font.loaded = false;
}

// The font is reset to boxes first, so every failure return leaves the box font.
bool parse_console_font(std::string_view data, ConsoleFont& font) {
    fill_box_font(font);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    Psf psf;
    bool ok = false;
    if (data.size() >= 2 && p[0] == 0x36 && p[1] == 0x04) ok = read_psf1(p, data.size(), psf);
    else if (data.size() >= 4 && le32(p) == 0x864AB572) ok = read_psf2(p, data.size(), psf);
    if (!ok) return false;

    for (int ch = 0; ch < 256; ++ch) {
        if (blank_char(uint8_t(ch))) continue;
        // Without a Unicode table, the glyph index is the character code; characters at or beyond
        // count keep their box.
        if (psf.by_unicode.empty()) {
            if (uint32_t(ch) < psf.count) copy_glyph(psf, uint32_t(ch), font.glyphs[ch]);
            continue;
        }
        const auto it = psf.by_unicode.find(cp437_to_unicode(uint8_t(ch)));
        if (it != psf.by_unicode.end()) copy_glyph(psf, it->second, font.glyphs[ch]);
        // A character the font lacks keeps its box.
    }
    font.loaded = true;
    return true;
}

// Reading stops once at least 1 MiB is gathered, up to one chunk over; a longer file is parsed cut
// short.
bool load_console_font(const std::string& path, ConsoleFont& font) {
    fill_box_font(font);
    gzFile in = gzopen(path.c_str(), "rb");  // reads plain files as they are
    if (!in) return false;
    constexpr std::size_t max_size = 1 << 20;  // console fonts are a few KiB
    std::vector<char> data;
    char chunk[8192];
    int got = 0;
    while (data.size() < max_size && (got = gzread(in, chunk, sizeof chunk)) > 0)
        data.insert(data.end(), chunk, chunk + got);
    gzclose(in);
    // A negative gzread result is a read or decompression error.
    if (got < 0) return false;
    return parse_console_font(std::string_view(data.data(), data.size()), font);
}

}  // namespace platform
