// PCX pictures through the game's loader into a page.
#include "fuzz_support.h"
#include "imaging/imaging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zm_fuzz::start();
    zm_fuzz::as_file(data, size, "f.pcx");
    zm_fuzz::Page page;
    try {
        imaging::LOADPCX("f.pcx");
    } catch (const platform::Halted&) {
        // a read that fails once the file is open stops the game: run-time error
    }
    return 0;
}
