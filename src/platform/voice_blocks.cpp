// Creative Voice data blocks to PCM. Every read is checked against the image: a block that runs past the
// end gives what it holds and ends the sound.
#include "platform/voice_blocks.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int max_rate = 1000000;
constexpr std::size_t max_block_visits = 1u << 22;  // loops of empty blocks must end too

// The layout of the sound that continuation blocks go on with.
struct voice_format {
    bool known = false;  // false: the last sound block was skipped, and so are its continuations
    int rate = 0;
    int bits = 8;  // 8: unsigned bytes, 16: signed little-endian words
    int channels = 1;
};

uint32_t le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

class decoder {
public:
    decoder(voice_sound& out, const voice_limits& limits) : out_(out), limits_(limits) {}

    // Interleaved frames of `format` to mono, then into the output at its rate.
    void sound(const uint8_t* data, std::size_t bytes, const voice_format& format) {
        std::size_t frame = static_cast<std::size_t>(format.bits / 8) * format.channels;
        std::size_t frames = bytes / frame;
        std::vector<int16_t> mono(frames);
        for (std::size_t f = 0; f < frames; ++f) {
            const uint8_t* p = data + f * frame;
            int32_t sum = 0;
            for (int c = 0; c < format.channels; ++c) {
                if (format.bits == 8)
                    sum += (p[c] - 128) * 256;
                else
                    sum += static_cast<int16_t>(le(p + 2 * c, 2));
            }
            mono[f] = static_cast<int16_t>(sum / format.channels);
        }
        append(mono, format.rate);
    }

    void silence(std::size_t count, int rate) { append(std::vector<int16_t>(count, 0), rate); }

    bool full() const { return out_.samples.size() >= limits_.max_samples; }

private:
    void append(const std::vector<int16_t>& in, int rate) {
        if (out_.rate == 0) out_.rate = rate;
        std::size_t room = limits_.max_samples - std::min(limits_.max_samples, out_.samples.size());
        auto n = static_cast<uint64_t>(in.size());
        uint64_t want = rate == out_.rate ? n : n * static_cast<uint64_t>(out_.rate) / static_cast<uint64_t>(rate);
        if (want > room) {
            want = room;
            out_.capped = true;
        }
        if (rate == out_.rate) {
            out_.samples.insert(out_.samples.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(want));
            return;
        }
        // Linear interpolation onto the first block's rate.
        for (uint64_t k = 0; k < want; ++k) {
            uint64_t num = k * static_cast<uint64_t>(rate);
            uint64_t i = num / static_cast<uint64_t>(out_.rate);
            int64_t frac = static_cast<int64_t>(num % static_cast<uint64_t>(out_.rate));
            int64_t a = in[i];
            int64_t b = i + 1 < n ? in[i + 1] : a;
            out_.samples.push_back(static_cast<int16_t>(a + (b - a) * frac / out_.rate));
        }
    }

    voice_sound& out_;
    const voice_limits& limits_;
};

}  // namespace

voice_sound decode_voice(std::span<const uint8_t> image, std::size_t start, const voice_limits& limits) {
    voice_sound out;
    decoder dec(out, limits);
    voice_format format;

    bool extended = false;  // a type-8 block waits for the type-1 block it describes
    voice_format extended_format;

    std::size_t loop_start = 0;
    long loop_left = 0;
    bool loop_endless = false;

    std::size_t at = start;
    std::size_t visits = 0;
    const std::size_t size = image.size();
    while (true) {
        if (dec.full()) {
            out.capped = true;
            break;
        }
        if (++visits > max_block_visits) {
            out.capped = true;
            break;
        }
        if (at >= size) break;  // the data ends between blocks, without a terminator
        const uint8_t type = image[at];
        if (type == voice_terminator) {
            out.terminated = true;
            break;
        }
        if (size - at < 4) {
            out.truncated = true;
            break;
        }
        const std::size_t length = le(image.data() + at + 1, 3);
        const uint8_t* body = image.data() + at + 4;
        const std::size_t held = std::min(length, size - at - 4);  // what the image really holds
        const bool whole = held == length;
        const std::size_t next = at + 4 + held;

        switch (type) {
            case voice_sound_data: {
                if (held < 2) break;
                voice_format f;
                int pack = body[1];
                if (extended) {
                    f = extended_format;
                    pack = extended_format.known ? 0 : -1;
                    extended = false;
                } else {
                    f.rate = voice_rate_of(body[0]);
                }
                f.known = pack == 0 && f.rate > 0 && f.rate <= max_rate;
                format = f;
                if (f.known)
                    dec.sound(body + 2, held - 2, f);
                else
                    ++out.skipped_blocks;
                break;
            }
            case voice_continuation:
                if (format.known)
                    dec.sound(body, held, format);
                else
                    ++out.skipped_blocks;
                break;
            case voice_silence:
                if (held >= 3) dec.silence(le(body, 2) + 1u, voice_rate_of(body[2]));
                break;
            case voice_repeat:
                if (held >= 2) {
                    uint32_t count = le(body, 2);
                    loop_start = next;
                    loop_endless = count == 0xFFFF;
                    // The loop plays count + 1 times in all; "for ever" as often as the limits allow.
                    loop_left = loop_endless ? std::max(0, limits.endless_loop_plays - 1) : static_cast<long>(count);
                }
                break;
            case voice_repeat_end:
                if (loop_left > 0) {
                    --loop_left;
                    at = loop_start;
                    continue;
                }
                if (loop_endless) out.capped = true;
                loop_endless = false;
                break;
            case voice_extended:
                if (held >= 4) {
                    uint32_t tc = le(body, 2);
                    int channels = body[3] == 1 ? 2 : 1;
                    extended_format = {};
                    extended_format.channels = channels;
                    extended_format.rate = static_cast<int>(256000000u / (65536u - tc) / static_cast<unsigned>(channels));
                    extended_format.known = body[2] == 0;
                    extended = true;
                }
                break;
            case voice_new_format: {
                if (held < 12) break;
                uint32_t rate = le(body, 4);
                int bits = body[4];
                int channels = body[5];
                uint32_t codec = le(body + 6, 2);
                voice_format f;
                f.rate = rate <= static_cast<uint32_t>(max_rate) ? static_cast<int>(rate) : 0;
                f.bits = bits;
                f.channels = channels;
                f.known = f.rate > 0 && channels >= 1 && ((codec == 0 && bits == 8) || (codec == 4 && bits == 16));
                format = f;
                if (f.known)
                    dec.sound(body + 12, held - 12, f);
                else
                    ++out.skipped_blocks;
                break;
            }
            default:  // markers, text and kinds we do not know: stepped over by their length
                break;
        }
        if (!whole) {
            out.truncated = true;
            break;
        }
        at = next;
    }
    return out;
}

}  // namespace platform
