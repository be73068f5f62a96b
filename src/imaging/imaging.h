// IMAGING: full-screen PCX pictures (320 x 200, 8 bits, one plane, the 256-colour palette at the end).
#pragma once

#include <cstdint>
#include <string_view>

#include "vgakern/vgakern.h"

namespace imaging {

// The palette of the last picture loaded successfully, as 6-bit DAC values.
extern vgakern::RGBLIST RGB256;

// Decodes the picture into the active page and its palette into RGB256; the DAC is left alone.
// 0 done, 1 version below 5, 255 no palette marker (the picture is drawn), or the open's error number.
// A read that fails once the file is open stops the program with its error number.
int16_t LOADPCX(std::string_view PFILENAME);

}  // namespace imaging
