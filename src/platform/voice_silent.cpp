// The silent device: the headless backend's sound card. It plays on the virtual clock, on the game's
// thread: a voice starts at once and ends when the clock has passed its length, so scripted runs and demo
// replays hear their sounds end at the same frame on every machine.
#include <algorithm>

#include "platform/voice_device.h"
#include "platform/voice_internal.h"

namespace platform {

namespace {

constexpr int silent_rate = 22050;
constexpr int silent_buffer = 1024;

class silent_voice final : public voice_device {
public:
    explicit silent_voice(voice_card& card) : card_(card), scratch_(silent_buffer) {
        frames_ = clock_us() * silent_rate / 1000000;
        card_.info.device_rate = silent_rate;
        card_.info.device_buffer = silent_buffer;
    }

    void play(std::shared_ptr<device_voice> voice) override {
        voice_ = std::move(voice);
        pos_ = step_ = 0;
    }
    void stop(steady::time_point) override { voice_.reset(); }
    bool reads(const void* memory, std::size_t bytes) const override {
        return card_.info.playing && voice_ && voice_->reads(memory, bytes);
    }

    void clock_advanced(uint64_t now) override {
        const uint64_t due = now * silent_rate / 1000000;
        if (due < frames_) frames_ = due;  // the clock was started again
        while (frames_ < due) {
            const int n = static_cast<int>(std::min<uint64_t>(due - frames_, silent_buffer));
            if (!card_.info.playing || card_.info.paused) {
                frames_ = due;  // nothing to play: the device only keeps time
                break;
            }
            fill(scratch_.data(), n, frames_);
            frames_ += static_cast<uint64_t>(n);
        }
    }

private:
    // `first` is the device's count of samples at out[0], for the time the voice ends.
    void fill(int16_t* out, int frames, uint64_t first) {
        int k = 0;
        while (k < frames && card_.info.playing && !card_.info.paused) {
            device_voice& v = *voice_;
            if ((pos_ >> 32) >= v.chunk.size()) {
                const uint64_t left = v.chunk.size();
                std::vector<int16_t> next;
                int rate = 0;
                if (!v.reader->next(next, rate)) {
                    voice_.reset();
                    card_.ended((first + k) * 1000000 / silent_rate);
                    break;
                }
                // Carry the phase over when the rate stays; start afresh on a new rate.
                pos_ = rate == v.rate ? pos_ - (left << 32) : 0;
                v.chunk = std::move(next);
                v.rate = rate;
                step_ = (static_cast<uint64_t>(rate) << 32) / silent_rate;
                continue;
            }
            out[k++] = voice_lerp(v.chunk, pos_ >> 32, static_cast<int64_t>(pos_ & 0xFFFFFFFFu), int64_t{1} << 32);
            pos_ += step_;
            ++card_.info.position;
        }
        std::fill(out + k, out + frames, int16_t{0});
    }

    voice_card& card_;
    std::shared_ptr<device_voice> voice_;
    uint64_t pos_ = 0;     // in the chunk, 32.32 fixed point
    uint64_t step_ = 0;    // chunk samples per device sample, 32.32
    uint64_t frames_ = 0;  // samples played since the clock started
    std::vector<int16_t> scratch_;
};

}  // namespace

std::unique_ptr<voice_device> open_silent_voice(voice_card& card) { return std::make_unique<silent_voice>(card); }

}  // namespace platform
