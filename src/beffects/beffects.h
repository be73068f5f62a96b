// BEFFECTS: the wavering background. Copies a band of rows from one page to another, each row rotated
// sideways by a cosine table entry plus a common scroll; the source band may scroll vertically with wrap.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace beffects {

constexpr uint16_t WMAX = 100;  // capacity of the cosine table, and the longest period

// A program's own row routine for mode 3: source row, destination row, row index.
using USERCP = void (*)(const uint8_t* F, uint8_t* T, int32_t D);
extern USERCP USERCYCLE;  // unset until a program sets it; the game never does

// Copies CNT 16-bit words from S to D, ascending.
void LINEMOVE(const uint8_t* S, uint8_t* D, uint16_t CNT);
// Writes the CYCLE_WIDTH bytes of the row at F to T rotated left by CYCLEX.
void CYCLELINE(const uint8_t* F, uint8_t* T, uint16_t CYCLEX, uint16_t CYCLE_WIDTH);

class TCYCLE {
public:
    uint16_t CYC_NEXT = 0;  // phase: the table index of the first row, advanced at the start of a pass
    uint16_t FROM_X = 0;
    uint16_t FROM_Y = 0;
    uint16_t CYC_X = 0;
    uint16_t CYC_Y = 0;
    uint16_t CYC_WIDTH = 320;
    uint16_t CYC_HEIGHT = 200;
    uint16_t CYCLEY = 0;  // vertical scroll of the source band
    uint16_t CYCLEX = 0;  // horizontal scroll, added to every row's shift
    uint16_t FR_SIZE = 1;  // period in rows
    uint16_t AM_SIZE = 0;  // amplitude in pixels
    std::array<int16_t, WMAX> CYCLE_COS{};

    // INIT
    TCYCLE(int16_t FREQ, int16_t SIZE);
    // DONE
    virtual ~TCYCLE() = default;

    virtual void CHANGEWAVE(int16_t FREQ, int16_t SIZE);
    // One pass: modes 0 plain copy, 1 uniform scroll, 2 wave, 3 USERCYCLE; others copy nothing.
    virtual void DOCYCLE(uint8_t FROM, uint8_t TOO, uint8_t MODE);
    virtual void CYCLE_MOVE() {}

    // The shift of a wave row, wrapped once into 0 .. CYC_WIDTH - 1.
    int16_t WF(int16_t H) const;
};
using PCYCLE = std::unique_ptr<TCYCLE>;

}  // namespace beffects
