// VGAKERN: mode 13h, the pages, drawing primitives, image blits, sprite banks, palettes and fades.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vgakern {

// ----- pages and primitives ------------------------------------------------------------------------------
constexpr int MAXPAGES = 8;
constexpr std::size_t page_size = 64000;

extern std::array<uint8_t*, MAXPAGES + 1> PAGES;  // [1..8]; PAGES[1] is the screen
extern uint16_t MAXPAGE;
extern uint8_t CRPG;
extern uint8_t* SCN;  // the active page (stands for SCNSEG:SCNOFS)
extern uint8_t PREVMODE;
extern bool VIDSET;
extern uint16_t WINMINX, WINMINY, WINMAXX, WINMAXY;

void OPENMODE(uint8_t NPAGES);
void CLOSEMODE();
void SETDEFAULTCOLORS();
void SETPAGEACTIVE(uint8_t PAGE);
void PCOPY(uint8_t FROM, uint8_t TOO);
uint16_t PT(int16_t X, int16_t Y);        // 16-bit wrap on purpose
uint16_t BUFFSIZE(int16_t X, int16_t Y);  // 16-bit wrap on purpose
void PSET(int16_t X, int16_t Y, uint8_t N);
void LINE(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t N);
void BAR(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t N);
void PARSE(int16_t& X, int16_t& Y);
void SWITCH(int16_t& A, int16_t& B);
void VSINC();

// ----- images ---------------------------------------------------------------------------------------------
// An image in the game's layout (word width, word height, pixels row by row) in a buffer that knows its
// own size: a damaged file can claim more pixels than the buffer holds, and no blit reads past it.
struct IMAGE {
    std::vector<uint8_t> bytes;  // the layout as it stands: 4 header bytes, then pixels

    IMAGE() : bytes(4, 0) {}
    explicit IMAGE(std::vector<uint8_t> layout) : bytes(std::move(layout)) {
        if (bytes.size() < 4) bytes.resize(4, 0);
    }
    IMAGE(uint16_t width, uint16_t height, const uint8_t* pixels = nullptr);

    uint16_t width() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
    uint16_t height() const { return static_cast<uint16_t>(bytes[2] | (bytes[3] << 8)); }
    const uint8_t* pixels() const { return bytes.data() + 4; }
    uint8_t* pixels() { return bytes.data() + 4; }
    std::size_t pixel_bytes() const { return bytes.size() - 4; }  // what the buffer really holds
};
using PIMAGE = std::unique_ptr<IMAGE>;

extern std::array<bool, 256> THDMAT;  // the transparent colours: {0}

void FASTPUT(int16_t X1, int16_t Y1, const IMAGE& IMAGE);
void FBITDRAW(uint16_t X, uint16_t Y, const IMAGE& BUFF);
void FASTWPUT(int16_t X1, int16_t Y1, const IMAGE& IMAGE);
void FASTWMATTE(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, const uint8_t* FROM, uint8_t* TOO);

// ----- sprite banks ---------------------------------------------------------------------------------------
extern uint16_t VSPCNT;
// Fills BUFF from its first element; never more records than BUFF holds (a file with more stops there
// with 100, as does one cut inside a record).
int16_t LOADVSP(std::string_view FN, std::span<PIMAGE> BUFF);

// ----- palettes -------------------------------------------------------------------------------------------
struct RGBTYPE {
    uint8_t RED, GREEN, BLUE;
};
static_assert(sizeof(RGBTYPE) == 3);
using RGBLIST = std::array<RGBTYPE, 256>;
static_assert(sizeof(RGBLIST) == 768);

extern RGBLIST ZDC;
extern const RGBLIST VGADEF;

// Sees every whole palette as it goes to the DAC (the fade steps included); none by default.
extern void (*dac_watch)(const RGBLIST& COLORS);

void FSETCOLORS(const RGBLIST& COLORS);
void FADEIN(uint16_t STEPS, RGBLIST& COLOR1, const RGBLIST& COLOR2);
void FADEOUT(uint16_t STEPS, RGBLIST& COLOR1, const RGBLIST& COLOR2);
int16_t LOADCOLORS(std::string_view FILENAME, RGBLIST& COLORS, int16_t COUNT);

// The module's initialisation: VSPCNT 0, ZDC black, THDMAT {0}.
void init_vgakern();

}  // namespace vgakern
