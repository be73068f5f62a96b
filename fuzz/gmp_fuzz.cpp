// The map file through the game's loader: the grid and the tiles.
#include "fuzz_support.h"
#include "game/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zm_fuzz::start();
    zm_fuzz::as_file(data, size, "f.gmp");
    try {
        game::LOADGMP("f.gmp");
    } catch (const platform::Halted&) {
        // missing, cut short, trailing bytes: run-time error
    }
    return 0;
}
