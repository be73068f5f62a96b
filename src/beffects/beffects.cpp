#include "beffects/beffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "vgakern/vgakern.h"

namespace beffects {

USERCP USERCYCLE = nullptr;

namespace {
constexpr uint32_t ROW = 320;
constexpr uint32_t PAGE = vgakern::page_size;
}  // namespace

void LINEMOVE(const uint8_t* S, uint8_t* D, uint16_t CNT) {
    std::memmove(D, S, static_cast<std::size_t>(CNT) * 2);
}

void CYCLELINE(const uint8_t* F, uint8_t* T, uint16_t CYCLEX, uint16_t CYCLE_WIDTH) {
    if (CYCLE_WIDTH == 0) return;
    // A shift past the row would copy a negative length; wrap it into the row instead.
    if (CYCLEX > CYCLE_WIDTH) CYCLEX = static_cast<uint16_t>(CYCLEX % CYCLE_WIDTH);
    const std::size_t head = CYCLE_WIDTH - CYCLEX;
    std::memmove(T, F + CYCLEX, head);
    std::memmove(T + head, F, CYCLEX);
}

TCYCLE::TCYCLE(int16_t FREQ, int16_t SIZE) {
    CYCLEX = CYC_NEXT = CYCLEY = CYC_X = CYC_Y = FROM_X = FROM_Y = 0;
    CYC_WIDTH = 320;
    CYC_HEIGHT = 200;
    CHANGEWAVE(FREQ, SIZE);
}

void TCYCLE::CHANGEWAVE(int16_t FREQ, int16_t SIZE) {
    // A period below one row would leave the phase without a modulus and fill the table past its end.
    FR_SIZE = FREQ > static_cast<int16_t>(WMAX) ? WMAX : static_cast<uint16_t>(FREQ < 1 ? 1 : FREQ);
    AM_SIZE = static_cast<uint16_t>(SIZE);
    const double step = 2.0 * std::numbers::pi / static_cast<double>(FR_SIZE);
    for (int32_t D = 0; D < FR_SIZE; ++D) {
        const double v = static_cast<double>(AM_SIZE) * std::cos(static_cast<double>(D) * step);
        CYCLE_COS[D] = static_cast<int16_t>(std::lround(v));  // halves away from zero
    }
}

namespace {
// Corrects once only: H must lie within -w .. 2w - 1 to land in the row.
inline int16_t wrap_once(int16_t H, int32_t w) {
    if (H < 0) return static_cast<int16_t>(H + w);
    if (H > w - 1) return static_cast<int16_t>(H - w);
    return H;
}
}  // namespace

int16_t TCYCLE::WF(int16_t H) const { return wrap_once(H, CYC_WIDTH); }

void TCYCLE::DOCYCLE(uint8_t FROM, uint8_t TOO, uint8_t MODE) {
    const uint8_t* src = FROM <= vgakern::MAXPAGES ? vgakern::PAGES[FROM] : nullptr;
    uint8_t* dst = TOO <= vgakern::MAXPAGES ? vgakern::PAGES[TOO] : nullptr;
    // Offsets on a page are 16-bit, as the band's wrap test always was.
    auto pt = [](uint32_t x, uint32_t y) {
        return vgakern::PT(static_cast<int16_t>(x), static_cast<int16_t>(y));
    };
    const auto CEND = static_cast<uint16_t>(pt(FROM_X, FROM_Y + CYC_HEIGHT) - 1);
    uint16_t CHK = CYC_HEIGHT ? pt(FROM_X, (CYCLEY % CYC_HEIGHT) + FROM_Y) : 0;
    uint32_t F = CHK;               // source row, from the start of page FROM
    uint32_t T = pt(CYC_X, CYC_Y);  // destination row, from the start of page TOO
    // CHANGEWAVE keeps the period within the table; a period set by hand is held there too.
    const uint32_t period = std::clamp<uint32_t>(FR_SIZE, 1, WMAX);
    CYC_NEXT = static_cast<uint16_t>((CYC_NEXT + 1u) % period);
    if (!src || !dst) {
        CYCLE_MOVE();
        return;
    }
    // The fields a pass reads, taken once: the row copies could otherwise make them be read again per row.
    const uint32_t width = CYC_WIDTH;
    const uint32_t height = CYC_HEIGHT;
    const uint16_t cyclex = CYCLEX;
    const uint16_t band_start = pt(FROM_X, FROM_Y);
    // Walks the band; row(phase, D, source row, destination row) draws one row. The phase of row D is
    // (D + CYC_NEXT) mod FR_SIZE, counted along rather than divided out. Rows run 320 bytes apart whatever
    // the width, so a band that starts right of column 0 spills into the next row; a row that would leave
    // either page is not drawn.
    auto each_row = [&](auto row) {
        uint32_t phase = CYC_NEXT;  // below the period
        for (uint32_t D = 0; D < height; ++D) {
            if (F + width <= PAGE && T + width <= PAGE) row(phase, D, src + F, dst + T);
            if (++phase == period) phase = 0;
            F += ROW;
            T += ROW;
            CHK = static_cast<uint16_t>(CHK + ROW);
            if (CHK > CEND) {
                CHK = band_start;
                F = CHK;
            }
        }
    };
    switch (MODE) {
        case 0:
            each_row([&](uint32_t, uint32_t, const uint8_t* f, uint8_t* t) { std::memmove(t, f, width); });
            break;
        case 1:
            each_row([&](uint32_t, uint32_t, const uint8_t* f, uint8_t* t) {
                CYCLELINE(f, t, cyclex, static_cast<uint16_t>(width));
            });
            break;
        case 2: {
            // The table entry (signed) plus the scroll (unsigned) is taken as a 16-bit signed shift.
            const std::array<int16_t, WMAX> table = CYCLE_COS;
            each_row([&](uint32_t phase, uint32_t, const uint8_t* f, uint8_t* t) {
                const auto H = static_cast<int16_t>(table[phase] + cyclex);
                CYCLELINE(f, t, static_cast<uint16_t>(wrap_once(H, static_cast<int32_t>(width))),
                          static_cast<uint16_t>(width));
            });
            break;
        }
        case 3:
            if (USERCYCLE)
                each_row([](uint32_t, uint32_t D, const uint8_t* f, uint8_t* t) {
                    USERCYCLE(f, t, static_cast<int32_t>(D));
                });
            break;
        default: break;  // nothing is copied
    }
    CYCLE_MOVE();
}

}  // namespace beffects
