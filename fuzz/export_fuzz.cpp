// The asset tool's export of every kind of game file: the first byte picks the kind (pcx, vsp, gmp, pal,
// fls, voc), the rest is the file. Failures end in the tool's one line, which is kept off the screen here.
#include <sanitizer/common_interface_defs.h>

#include "fuzz_support.h"
#include "kit/tool_common.h"

namespace {

const char* const KINDS[] = {"f.pcx", "f.vsp", "f.gmp", "f.pal", "f.fls", "f.voc"};

// The tool's messages go to nowhere, a sanitizer's report still to the real standard error.
struct Quiet {
    int saved = dup(2);
    Quiet() {
        std::fflush(stderr);
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(saved)));
        std::FILE* null = std::fopen("/dev/null", "w");
        dup2(fileno(null), 2);
        std::fclose(null);
    }
    ~Quiet() {
        std::fflush(stderr);
        dup2(saved, 2);
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(2)));
        close(saved);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zm_fuzz::start();
    if (size < 1) return 0;
    static const std::string palette = [] {
        std::vector<uint8_t> grey(768);
        for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>((i / 3) >> 2);
        return zm_fuzz::as_file(grey.data(), grey.size(), "grey.pal");
    }();
    const std::string file = zm_fuzz::as_file(data + 1, size - 1, KINDS[data[0] % 6]);
    Quiet quiet;
    art::export_file(file, zm_fuzz::folder() + "/out", palette);
    std::filesystem::remove_all(zm_fuzz::folder() + "/out");
    return 0;
}
