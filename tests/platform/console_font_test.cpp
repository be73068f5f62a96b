// The text console's font: PSF files of both versions laid out as code page 437, and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/console_font.h"

namespace {

using platform::ConsoleFont;

// A glyph whose every row is its own index, so a lookup shows which glyph it found.
std::string glyph_rows(int count, int height) {
    std::string g;
    for (int i = 0; i < count; ++i) g.append(std::size_t(height), char(i));
    return g;
}

std::string psf1(int height, bool table) {
    std::string f = {'\x36', '\x04', char(table ? 0x02 : 0x00), char(height)};
    f += glyph_rows(256, height);
    if (table) {
        auto u16 = [&](unsigned v) { f += char(v & 0xFF), f += char(v >> 8); };
        for (int g = 0; g < 256; ++g) {
            // Glyph 5 is "A" and the horizontal line, glyph 65 is unmapped; a sequence must not count.
            if (g == 5) u16('A'), u16(0x2500);
            if (g == 7) u16(0xFFFE), u16('B'), u16(0x0301);
            u16(0xFFFF);
        }
    }
    return f;
}

std::string psf2(int count, bool table) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char(v >> (8 * i) & 0xFF);
    };
    std::string f;
    for (uint32_t v : {0x864AB572u, 0u, 32u, table ? 1u : 0u, uint32_t(count), 16u, 16u, 8u}) u32(f, v);
    f += glyph_rows(count, 16);
    if (table) {
        for (int g = 0; g < count; ++g) {
            if (g == 3) f += "Z\xE2\x95\x90";  // "Z" and U+2550, the double horizontal line
            f += '\xFF';
        }
    }
    return f;
}

TEST(ConsoleFont, GlyphsFollowCodePage437) {
    ConsoleFont font;
    // Without a table the font is in code page order.
    ASSERT_TRUE(platform::parse_console_font(psf1(16, false), font));
    EXPECT_TRUE(font.loaded);
    EXPECT_EQ(font.glyph('A')[0], 'A');
    EXPECT_EQ(font.glyph(0xC4)[15], 0xC4);
    EXPECT_EQ(font.glyph(' ')[8], 0);

    // With a table, by Unicode; a character the font lacks is a box, a sequence maps nothing.
    ASSERT_TRUE(platform::parse_console_font(psf1(16, true), font));
    EXPECT_EQ(font.glyph('A')[3], 5);
    EXPECT_EQ(font.glyph(0xC4)[3], 5);  // code page 437 C4h is U+2500
    EXPECT_EQ(font.glyph('B')[2], 0xFE);  // the box's top edge

    ASSERT_TRUE(platform::parse_console_font(psf2(10, true), font));
    EXPECT_EQ(font.glyph('Z')[9], 3);
    EXPECT_EQ(font.glyph(0xCD)[9], 3);  // code page 437 CDh is U+2550
    EXPECT_EQ(font.glyph('Y')[2], 0xFE);

    // A shorter font sits in the middle of the 16-row cell.
    ASSERT_TRUE(platform::parse_console_font(psf1(8, false), font));
    EXPECT_EQ(font.glyph('A')[3], 0);
    EXPECT_EQ(font.glyph('A')[4], 'A');
    EXPECT_EQ(font.glyph('A')[11], 'A');
    EXPECT_EQ(font.glyph('A')[12], 0);
}

TEST(ConsoleFont, DamagedFilesGiveTheBoxFont) {
    std::string wide = psf2(10, false);
    wide[28] = 9;  // nine pixels wide
    std::string lying = psf2(10, false);
    lying[17] = 1;  // 266 glyphs claimed, 10 present
    std::string header_past_end = psf2(10, false);
    header_past_end[9] = 0x40;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not a font", "hello, world"},
        {"psf1 header only", psf1(16, false).substr(0, 4)},
        {"psf1 glyphs cut short", psf1(16, false).substr(0, 4 + 100 * 16)},
        {"psf1 zero height", std::string{'\x36', '\x04', 0, 0}},
        {"psf2 header cut short", psf2(10, false).substr(0, 20)},
        {"psf2 glyphs cut short", psf2(10, false).substr(0, 32 + 5 * 16)},
        {"psf2 too wide", wide},
        {"psf2 more glyphs than bytes", lying},
        {"psf2 header size past the end", header_past_end},
    };
    for (const auto& [name, bytes] : cases) {
        ConsoleFont font;
        EXPECT_FALSE(platform::parse_console_font(bytes, font)) << name;
        EXPECT_FALSE(font.loaded) << name;
        EXPECT_EQ(font.glyph('A')[2], 0xFE) << name;
        EXPECT_EQ(font.glyph(' ')[2], 0) << name;
    }

    // A table cut anywhere still gives a font: what was read is used, nothing past the end.
    const std::string full = psf1(16, true);
    for (std::size_t cut = 4 + 256 * 16; cut < full.size(); cut += 7) {
        ConsoleFont font;
        EXPECT_TRUE(platform::parse_console_font(full.substr(0, cut), font));
    }
    const std::string full2 = psf2(10, true);
    for (std::size_t cut = 32 + 10 * 16; cut < full2.size(); ++cut) {
        ConsoleFont font;
        EXPECT_TRUE(platform::parse_console_font(full2.substr(0, cut), font));
    }
}

TEST(ConsoleFont, MissingFileGivesTheBoxFont) {
    ConsoleFont font;
    EXPECT_FALSE(platform::load_console_font("/nonexistent/font.psf.gz", font));
    EXPECT_FALSE(font.loaded);
    EXPECT_EQ(font.glyph('A')[13], 0xFE);
}

}  // namespace
