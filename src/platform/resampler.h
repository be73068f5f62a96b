// The voice's samples to the device's rate through a windowed-sinc resampler: flat to 4.5 kHz from an
// 11 kHz voice, with its images far below hearing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

class resampler {
public:
    resampler(int in_rate, int out_rate);
    ~resampler();
    resampler(const resampler&) = delete;
    resampler& operator=(const resampler&) = delete;

    // A new input rate; what the filter holds plays on.
    void set_input_rate(int in_rate);
    int input_rate() const { return in_rate_; }
    // Input samples in the filter between a sample going in and its centre coming out.
    int delay() const;

    struct result {
        std::size_t used = 0;  // input samples taken
        std::size_t made = 0;  // output samples written
    };
    // Takes input while there is room for what it makes.
    result process(std::span<const float> in, std::span<float> out);
    // Its multiplications so far: a tap per output sample, and a new rate's filter built.
    uint64_t work() const { return work_; }

private:
    struct impl;
    impl* p_;
    int in_rate_, out_rate_;
    uint64_t work_ = 0;
};

}  // namespace platform
