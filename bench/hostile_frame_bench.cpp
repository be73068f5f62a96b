// Hostile FLI frames of 64 KB: chunks whose sizes step by 0, 1 or 6 bytes while each chunk's data runs on to
// the end of the payload, so the same bytes are decoded over and over. Each must decode in well under 50 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "flics/flics.h"

namespace {

std::vector<uint8_t> frame(uint16_t kind, uint16_t step) {
    std::vector<uint8_t> payload(65535);
    // the bytes between the headers: long literal runs and packets, whatever the kind reads them as
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i % 7 == 0 ? 0x81 : 0x7F);
    // the headers, one every `step` bytes; one in all for a step of 0, where it is met again and again
    for (std::size_t i = 0; i + 6 <= payload.size(); i += step ? step : payload.size()) {
        flics::CHUNK_HDR h{step == 0 ? 0x10000 : step, kind};
        flics::store(h, payload.data() + i);
    }
    return payload;
}

void BM_HostileFrame(benchmark::State& state) {
    const auto kind = static_cast<uint16_t>(state.range(0));
    const auto step = static_cast<uint16_t>(state.range(1));
    const std::vector<uint8_t> payload = frame(kind, step);
    std::vector<uint8_t> page(64000);
    flics::FRAME_HDR h{};
    h.CHUNKS = 32767;
    for (auto _ : state) flics::FRAMEUNCOMP(page.data(), h, payload);
    state.SetLabel("kind " + std::to_string(kind) + ", chunks stepping " + std::to_string(step) + " bytes");
}
BENCHMARK(BM_HostileFrame)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{flics::FLI_COLOR, flics::FLI_LC, flics::FLI_BRUN, flics::FLI_COPY}, {0, 1, 6}});

}  // namespace
