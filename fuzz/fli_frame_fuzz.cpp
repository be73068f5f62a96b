// FLI frame decoding: a 16-byte frame header, then the payload (no more of it than the header's size
// names), decoded into a page and the DAC.
#include <algorithm>
#include <span>

#include "flics/flics.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zm_fuzz::start();
    if (size < sizeof(flics::FRAME_HDR)) return 0;
    flics::FRAME_HDR head;
    flics::load(data, head);
    std::size_t payload = size - sizeof head;
    if (head.SIZE >= static_cast<int32_t>(sizeof head))
        payload = std::min<std::size_t>(payload, static_cast<std::size_t>(head.SIZE) - sizeof head);
    // an exact-size copy, so a read past the payload shows
    std::vector<uint8_t> bytes(data + sizeof head, data + sizeof head + payload);
    std::vector<uint8_t> page(vgakern::page_size);
    flics::FRAMEUNCOMP(page.data(), head, std::span<const uint8_t>(bytes.data(), bytes.size()));
    return 0;
}
