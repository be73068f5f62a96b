// Sprite banks through the game's loader into the largest bank, then every image drawn both ways at the
// page's corners, where the blits must clip.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zm_fuzz::start();
    zm_fuzz::as_file(data, size, "f.vsp");
    std::array<vgakern::PIMAGE, 117> bank;
    try {
        vgakern::LOADVSP("f.vsp", bank);
    } catch (const platform::Halted&) {
        return 0;  // out of memory
    }
    zm_fuzz::Page page;
    for (const auto& image : bank) {
        if (!image) continue;
        vgakern::FBITDRAW(300, 190, *image);
        vgakern::FBITDRAW(static_cast<uint16_t>(-5), static_cast<uint16_t>(-5), *image);
        vgakern::FASTPUT(-3, 195, *image);
        vgakern::FASTWPUT(317, -2, *image);
    }
    return 0;
}
