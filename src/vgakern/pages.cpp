// VGAKERN: the mode switch, the numbered pages and the elementary primitives.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace vgakern {

std::array<uint8_t*, MAXPAGES + 1> PAGES{};
uint16_t MAXPAGE = 1;
uint8_t CRPG = 1;
uint8_t* SCN = nullptr;
uint8_t PREVMODE = platform::mode_text;
bool VIDSET = true;
uint16_t WINMINX = 0, WINMINY = 0, WINMAXX = 319, WINMAXY = 199;

namespace {

// The off-screen pages this module owns; PAGES[2..] point into them.
std::array<std::unique_ptr<uint8_t[]>, MAXPAGES + 1> owned_pages;

bool page_open(int page) { return page >= 1 && page <= MAXPAGES && PAGES[page] != nullptr; }

void SET13MODE() {
    PREVMODE = platform::video_mode();
    platform::set_video_mode(VIDSET ? platform::mode_13h
                                    : static_cast<uint8_t>(platform::mode_13h | platform::mode_keep_memory));
}

// Fills count bytes at a page offset; whatever falls outside the page is dropped.
void fill_span(uint8_t* page, int32_t offset, int32_t count, uint8_t colour) {
    int32_t from = std::max<int32_t>(offset, 0);
    int32_t to = std::min<int32_t>(offset + count, static_cast<int32_t>(page_size));
    if (from < to) std::memset(page + from, colour, static_cast<std::size_t>(to - from));
}

}  // namespace

void OPENMODE(uint8_t NPAGES) {
    // More than the eight slots, or none at all, cannot be opened: keep to 1..8.
    const int npages = std::clamp<int>(NPAGES, 1, MAXPAGES);

    PAGES.fill(nullptr);
    PAGES[1] = platform::screen();
    SCN = PAGES[1];
    // The pages are taken before the display switches, so running out of memory leaves it as it was.
    for (int d = 2; d <= MAXPAGES; ++d) owned_pages[d].reset();
    for (int d = 2; d <= npages; ++d) {
        owned_pages[d].reset(new (std::nothrow) uint8_t[page_size]);
        if (!owned_pages[d]) platform::out_of_memory();
        PAGES[d] = owned_pages[d].get();
    }
    MAXPAGE = static_cast<uint16_t>(npages);
    SET13MODE();
    SETDEFAULTCOLORS();
    CRPG = 1;
    for (int d = 2; d <= npages; ++d) PCOPY(1, static_cast<uint8_t>(d));
}

void CLOSEMODE() {
    for (int d = 2; d <= MAXPAGES; ++d) {
        owned_pages[d].reset();
        PAGES[d] = nullptr;  // a freed page must not be drawn on again
    }
    if (CRPG != 1) {
        CRPG = 1;
        SCN = PAGES[1];
    }
    MAXPAGE = 1;
    platform::set_video_mode(PREVMODE);
}

void SETPAGEACTIVE(uint8_t PAGE) {
    if (!page_open(PAGE)) return;  // a page that is not open cannot be drawn on
    CRPG = PAGE;
    SCN = PAGES[PAGE];
}

void PCOPY(uint8_t FROM, uint8_t TOO) {
    if (!page_open(FROM) || !page_open(TOO) || FROM == TOO) return;
    std::memcpy(PAGES[TOO], PAGES[FROM], page_size);
}

// 16-bit wrap on purpose: the offset is a word, as the callers' arithmetic expects.
uint16_t PT(int16_t X, int16_t Y) { return static_cast<uint16_t>((Y << 8) + (Y << 6) + X); }

// 16-bit wrap on purpose: an unsigned word product, as the image block size always was.
uint16_t BUFFSIZE(int16_t X, int16_t Y) {
    return static_cast<uint16_t>(uint32_t{static_cast<uint16_t>(X)} * static_cast<uint16_t>(Y) + 4u);
}

void PSET(int16_t X, int16_t Y, uint8_t N) {
    if (X < 0 || Y < 0 || X > 319 || Y > 199 || !SCN) return;
    SCN[PT(X, Y)] = N;
}

void PARSE(int16_t& X, int16_t& Y) {
    if (X < 0)
        X = 0;
    else if (X > 319)
        X = 319;
    if (Y < 0)
        Y = 0;
    else if (Y > 199)
        Y = 199;
}

void SWITCH(int16_t& A, int16_t& B) {
    A ^= B;
    B ^= A;
    A ^= B;
}

void BAR(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t N) {
    if (!SCN) return;
    if (X1 > X2) SWITCH(X1, X2);
    if (Y1 > Y2) SWITCH(Y1, Y2);
    PARSE(X1, Y1);
    PARSE(X2, Y2);
    const int32_t width = X2 - X1 + 1;
    for (int32_t d = Y1; d <= Y2; ++d) std::memset(SCN + PT(X1, static_cast<int16_t>(d)), N, width);
}

namespace {

// Bresenham from the left end, one running offset stepping by +-1 and +-320. The line is not clipped to the
// screen rectangle (a run past column 319 carries on in the next row, as it always did), but no pixel is
// written outside the page.
void LINE13(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t N) {
    uint8_t* page = SCN;
    auto plot = [page, N](int32_t offset) {
        if (offset >= 0 && offset < static_cast<int32_t>(page_size)) page[offset] = N;
    };
    if (X1 == X2) {
        const int32_t top = std::min(Y1, Y2), bottom = std::max(Y1, Y2);
        for (int32_t y = top; y <= bottom; ++y) plot(y * 320 + X1);
        return;
    }
    if (X2 < X1) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    const int32_t dx = X2 - X1;
    int32_t offset = Y1 * 320 + X1;
    if (Y1 == Y2) {
        fill_span(page, offset, dx + 1, N);
        return;
    }
    const int32_t dy = Y2 > Y1 ? Y2 - Y1 : Y1 - Y2;
    const int32_t row_step = Y2 > Y1 ? 320 : -320;
    const bool x_major = dy <= dx;
    const int32_t major = x_major ? dx : dy;
    const int32_t minor = x_major ? dy : dx;
    const int32_t major_step = x_major ? 1 : row_step;
    const int32_t minor_step = x_major ? row_step : 1;
    const int32_t inc_below = 2 * minor;
    const int32_t inc_above = 2 * minor - 2 * major;
    int32_t decision = 2 * minor - major;
    for (int32_t i = 0; i <= major; ++i) {
        plot(offset);
        offset += major_step;
        if (decision >= 0) {
            offset += minor_step;
            decision += inc_above;
        } else {
            decision += inc_below;
        }
    }
}

}  // namespace

void LINE(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t N) {
    if (!SCN) return;
    LINE13(X1, Y1, X2, Y2, N);
}

void VSINC() { platform::wait_retrace(); }

}  // namespace vgakern
