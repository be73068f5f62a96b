// Palette files through the game's loader, for the 255 entries the game reads.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zm_fuzz::start();
    zm_fuzz::as_file(data, size, "f.pal");
    vgakern::RGBLIST colours{};
    vgakern::LOADCOLORS("f.pal", colours, 255);
    vgakern::FSETCOLORS(colours);
    return 0;
}
