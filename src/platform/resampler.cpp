// The resampler over speexdsp's: small, a light load at quality 4, and fed in any amounts.
#include "platform/resampler.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <limits>
#include <new>

namespace platform {

namespace {
// From 11.1 kHz: 0.8 dB down at 5 kHz, images of the top of the band (5.6 to 5.7 kHz) near 59 dB down and
// the rest below 80, for 32 samples (2.9 ms) of delay and about twice quality 2's work.
constexpr int quality = 4;
// The filter is built as a table this many times finer than its taps; an entry (a sine and the window)
// costs about two taps.
constexpr uint64_t table_steps = 8, entry_work = 2;
}

struct resampler::impl {
    SpeexResamplerState* s = nullptr;
};

resampler::resampler(int in_rate, int out_rate) : p_(new impl), in_rate_(in_rate), out_rate_(out_rate) {
    int err = 0;
    p_->s = speex_resampler_init(1, static_cast<spx_uint32_t>(in_rate), static_cast<spx_uint32_t>(out_rate), quality, &err);
    if (!p_->s) {
        delete p_;
        throw std::bad_alloc();
    }
    speex_resampler_skip_zeros(p_->s);
}

resampler::~resampler() {
    speex_resampler_destroy(p_->s);
    delete p_;
}

void resampler::set_input_rate(int in_rate) {
    if (in_rate == in_rate_) return;
    in_rate_ = in_rate;
    speex_resampler_set_rate(p_->s, static_cast<spx_uint32_t>(in_rate), static_cast<spx_uint32_t>(out_rate_));
    work_ += 2 * static_cast<uint64_t>(delay()) * table_steps * entry_work;
}

int resampler::delay() const { return speex_resampler_get_input_latency(p_->s); }

resampler::result resampler::process(std::span<const float> in, std::span<float> out) {
    constexpr std::size_t most = std::numeric_limits<spx_uint32_t>::max();
    auto in_len = static_cast<spx_uint32_t>(std::min(in.size(), most));
    auto out_len = static_cast<spx_uint32_t>(std::min(out.size(), most));
    speex_resampler_process_float(p_->s, 0, in.data(), &in_len, out.data(), &out_len);
    work_ += 2 * static_cast<uint64_t>(delay()) * out_len;
    return {in_len, out_len};
}

}  // namespace platform
