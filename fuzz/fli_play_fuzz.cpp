// The animation player's reading of an FLI file: its header, then every frame record of one pass (pictures
// through the frame decoder into a page, sound records into a sample), with no waits between frames.
#include "flics/flics.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zm_fuzz::start();
    zm_fuzz::as_file(data, size, "f.fls");
    zm_fuzz::Page page;
    try {
        flics::FLI_PLAY("f.fls", 0, 1, false);
    } catch (const platform::Halted&) {
        // a record that runs past the end of the file stops the game: run-time error
    }
    flics::PVOC.reset();
    return 0;
}
