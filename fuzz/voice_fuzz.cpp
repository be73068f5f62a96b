// Creative Voice files through the voice output's block decoder.
#include <span>

#include "fuzz_support.h"
#include "platform/voice_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    platform::voice_sound sound = platform::decode_voice(std::span<const uint8_t>(data, size));
    if (sound.samples.size() > platform::voice_limits{}.max_samples) std::abort();
    return 0;
}
