// The 8 x 16 font of the text console: a Linux console font (PSF1 or PSF2, gzip-compressed or plain) laid out
// as the 256 characters of the PC's code page 437, which is what the game writes to the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int glyph_width = 8;
constexpr int glyph_height = 16;

struct ConsoleFont {
    // One byte per row, bit 7 the leftmost pixel, for every code page 437 character.
    std::array<std::array<uint8_t, glyph_height>, 256> glyphs{};
    bool loaded = false;  // false: every glyph but the blank ones is a hollow box

    const std::array<uint8_t, glyph_height>& glyph(uint8_t ch) const { return glyphs[ch]; }
};

// Builds the font from the bytes of a PSF file. False (and a font of box glyphs) when the bytes are not a
// usable 8-pixel-wide PSF font; a damaged file never makes it read outside the bytes given.
bool parse_console_font(std::string_view psf, ConsoleFont& font);

// Reads and parses a font file (gzip or plain). False, with the box font, when it cannot.
bool load_console_font(const std::string& path, ConsoleFont& font);

// The box font used when no font file can be read: a hollow box for every visible character.
void fill_box_font(ConsoleFont& font);

// Unicode code point of a code page 437 character, as the PC's character generator draws it.
char32_t cp437_to_unicode(uint8_t ch);

}  // namespace platform
