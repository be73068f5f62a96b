// The sample loaders: a voice file loaded into conventional memory and into expanded memory, and each
// played a little on the headless card, which decodes its blocks as it goes.
#include "dsound/dsound.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zm_fuzz::start();
    static const bool card = [] {
        platform::set_voice_device(platform::VoiceDevice::automatic);
        platform::ems_reset();
        return dsound::SCARDSETUP(0, 0);
    }();
    (void)card;
    zm_fuzz::as_file(data, size, "f.voc");
    try {
        dsound::TEMSSOUND expanded("f.voc");
        expanded.PLAY();
        for (int i = 0; i < 3; ++i) platform::idle();
        dsound::TSOUND conventional("f.voc");
        conventional.PLAY();
        for (int i = 0; i < 3; ++i) platform::idle();
        dsound::SCARD_STOP();
    } catch (const platform::Halted&) {
        // out of memory
    }
    return 0;
}
