// Creative Voice data blocks to PCM. Every read is checked against the image: a block that runs past the
// end gives what it holds and ends the sound.
#include "platform/voice_blocks.h"

#include <algorithm>

namespace platform {

namespace {

// Sound blocks whose rate comes out above this are refused (skipped), and a type-9 rate above it
// is taken as 0, which also marks the block unknown.
constexpr int max_rate = 1000000;

// Little-endian: p[bytes - 1] is shifted in first, so it ends up most significant. The bytes 34h
// 12h with bytes = 2 give 1234h.
uint32_t le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The card's step tables, one row per level: the size of a move for each code's magnitude. Past the first
// row a move is the middle of its interval ((2m + 1) half steps), so the codes cover the range evenly.
constexpr uint8_t steps4[4][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {1, 3, 5, 7, 9, 11, 13, 15}, {2, 6, 10, 14, 18, 22, 26, 30}, {4, 12, 20, 28, 36, 44, 52, 60}};
// std::min(s.level, top) in adpcm_code keeps the level inside these rows: top is the last row's
// index (3, 4 and 5 for the three tables).
constexpr uint8_t steps3[5][4] = {{0, 1, 2, 3}, {1, 3, 5, 7}, {2, 6, 10, 14}, {4, 12, 20, 28}, {5, 15, 25, 35}};
constexpr uint8_t steps2[6][2] = {{0, 1}, {1, 3}, {2, 6}, {4, 12}, {8, 24}, {16, 48}};

// Centres an unsigned byte on 128 and widens it to 16 bits: 0 gives -32768, 128 gives 0, 255 gives
// 32512.
int16_t from_u8(uint8_t v) { return static_cast<int16_t>((v - 128) * 256); }

}  // namespace

// The low bits - 1 bits are the magnitude and the top bit the sign. For example, 4-bit code Ah at
// level 1 has magnitude 2 and is negative, so it moves by steps4[1][2] = 5 and the reference goes
// from 128 to 123. The level stays at 1, since 2 neither widens nor is zero.
uint8_t adpcm_code(adpcm_state& s, int bits, unsigned code) {
    const unsigned magnitude = code & ((1u << (bits - 1)) - 1);
    const bool negative = (code >> (bits - 1)) & 1;
    int move = 0, top = 0;
    bool wider = false;
    switch (bits) {
        case 4:
            top = 3;
            move = steps4[std::min(s.level, top)][magnitude];
            wider = magnitude >= 5;
            break;
        case 3:
            top = 4;
            move = steps3[std::min(s.level, top)][magnitude];
            wider = magnitude == 3;
            break;
        default:
            top = 5;
            // With one magnitude bit, the & 1 keeps the index inside the table's two columns.
            move = steps2[std::min(s.level, top)][magnitude & 1];
            wider = magnitude == 1;
            break;
    }
    // The reference saturates at 0 and 255 rather than wrapping around.
    s.reference = static_cast<uint8_t>(std::clamp(s.reference + (negative ? -move : move), 0, 255));
    // A large code widens the step until the last row; a zero code narrows it until row 0; any
    // other code leaves it as it is.
    if (wider && s.level < top)
        ++s.level;
    else if (magnitude == 0 && s.level > 0)
        --s.level;
    return s.reference;
}

void adpcm_unpack(std::span<const uint8_t> bytes, int pack, adpcm_state& s, std::vector<int16_t>& out) {
    // Reserves one sample per code, added to what out already holds.
    out.reserve(out.size() + bytes.size() * static_cast<std::size_t>(adpcm_codes_per_byte(pack)));
    for (uint8_t b : bytes) {
        switch (pack) {
            case voice_pack_4bit:
                out.push_back(from_u8(adpcm_code(s, 4, b >> 4)));
                out.push_back(from_u8(adpcm_code(s, 4, b & 15u)));
                break;
            case voice_pack_3bit:
                out.push_back(from_u8(adpcm_code(s, 3, b >> 5)));
                out.push_back(from_u8(adpcm_code(s, 3, (b >> 2) & 7u)));
                // The third code has only two bits, which become the top of a three-bit code, so
                // its lowest magnitude bit is always 0. Bits 11b give code 6: negative, magnitude
                // 2.
                out.push_back(from_u8(adpcm_code(s, 3, (b & 3u) << 1)));
                break;
            default:
                // Four codes per byte, highest bits first.
                for (int shift = 6; shift >= 0; shift -= 2) out.push_back(from_u8(adpcm_code(s, 2, (b >> shift) & 3u)));
                break;
        }
    }
}

// A negative play count is taken as 0 (loop until stopped). The walk starts with a full store.
voice_reader::voice_reader(std::span<const uint8_t> image, std::size_t start, int endless_loop_plays)
    : image_(image), at_(start), endless_plays_(std::max(0, endless_loop_plays)), store_(voice_block_store) {}

// Interleaved frames to mono.
void voice_reader::to_mono(const uint8_t* data, std::size_t bytes, const format& f, std::vector<int16_t>& out) const {
    const std::size_t frame = static_cast<std::size_t>(f.bits / 8) * static_cast<std::size_t>(f.channels);
    // Bytes left over that do not make a whole frame are dropped. With 16-bit stereo a frame is 4
    // bytes, so 10 bytes give 2 frames.
    const std::size_t frames = bytes / frame;
    out.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const uint8_t* p = data + i * frame;
        int32_t sum = 0;
        for (int c = 0; c < f.channels; ++c) {
            if (f.bits == 8)
                sum += (p[c] - 128) * 256;
            else
                sum += static_cast<int16_t>(le(p + 2 * c, 2));
        }
        // Channels are averaged. Every format that reaches here is known, so it has at least one
        // channel.
        out[i] = static_cast<int16_t>(sum / f.channels);
    }
}

void voice_reader::decode(const uint8_t* data, std::size_t bytes, const format& f, bool first, std::vector<int16_t>& out) {
    if (f.pack == voice_pack_8bit) {
        to_mono(data, bytes, f, out);
        return;
    }
    out.clear();
    // Only a type-1 block restarts the packed state: its first byte becomes the reference at level
    // 0. Continuations carry on from adpcm_.
    if (first) {
        if (bytes == 0) return;
        adpcm_ = {data[0], 0};
        out.push_back(from_u8(data[0]));  // the reference is the sound's first sample
        ++data;
        --bytes;
    }
    adpcm_unpack(std::span<const uint8_t>(data, bytes), f.pack, adpcm_, out);
}

bool voice_reader::next(std::vector<int16_t>& samples, int& rate) {
    const std::size_t size = image_.size();
    // Each pass of the loop reads one block and pays one from the store. Blocks that give no
    // samples (markers, loops, skipped sound) keep the walk going, until a block gives samples or
    // the walk ends.
    while (!ended_) {
        if (store_ == 0) {
            capped_ = overread_ = true;
            break;
        }
        --store_;
        ++pass_blocks_;
        if (at_ >= size) break;  // the data ends between blocks, without a terminator
        const uint8_t type = image_[at_];
        if (type == voice_terminator) {
            terminated_ = true;
            break;
        }
        // Not even the type byte and the 3-byte length fit in what is left.
        if (size - at_ < 4) {
            truncated_ = true;
            break;
        }
        const std::size_t length = le(image_.data() + at_ + 1, 3);
        const uint8_t* body = image_.data() + at_ + 4;
        // When held is less than length, the block is cut off by the end of the image.
        const std::size_t held = std::min(length, size - at_ - 4);  // what the image really holds
        const bool whole = held == length;
        const std::size_t next = at_ + 4 + held;
        bool gave = false;

        switch (type) {
            case voice_sound_data: {
                // The rate byte and the packing byte must be present.
                if (held < 2) break;
                format f;
                // A type-8 block that came first stands in for this block's own rate and packing
                // bytes, and is used up by this one block.
                if (extended_) {
                    f = extended_format_;
                    extended_ = false;
                } else {
                    f.rate = voice_rate_of(body[0]);
                    f.pack = body[1];
                    f.known = f.pack <= voice_pack_2bit;
                }
                // A type-8 time constant can give too high a rate: tc = FFFFh makes 256000000 Hz,
                // which is refused here.
                f.known = f.known && f.rate > 0 && f.rate <= max_rate;
                // The format is kept even when unknown, so that the continuations of a skipped
                // sound are skipped too.
                format_ = f;
                if (f.known) {
                    decode(body + 2, held - 2, f, true, samples);
                    rate = f.rate;
                    gave = true;
                } else {
                    ++skipped_;
                }
                break;
            }
            case voice_continuation:
                if (format_.known) {
                    decode(body, held, format_, false, samples);
                    rate = format_.rate;
                    gave = true;
                } else {
                    ++skipped_;
                }
                break;
            case voice_silence:
                if (held >= 3) {
                    // The length field counts one less than the samples: a length of 0 gives one
                    // silent sample.
                    samples.assign(le(body, 2) + 1u, 0);
                    rate = voice_rate_of(body[2]);
                    gave = true;
                }
                break;
            case voice_repeat:
                if (held >= 2) {
                    const uint32_t count = le(body, 2);
                    loop_start_ = next;
                    loop_endless_ = count == 0xFFFF;
                    // The pass counters restart, so the overread check at the loop's end sees only
                    // one pass.
                    pass_blocks_ = pass_samples_ = 0;
                    // The loop plays count + 1 times in all; "for ever" until stopped, or as often as allowed.
                    if (!loop_endless_)
                        loop_left_ = static_cast<long>(count);
                    else
                        loop_left_ = endless_plays_ == 0 ? -1 : endless_plays_ - 1;
                }
                break;
            case voice_repeat_end:
                if (loop_left_ != 0) {
                    // A pass that plays fewer samples than it reads blocks runs the walk dry, given passes enough.
                    const uint64_t short_by = pass_blocks_ > pass_samples_ ? pass_blocks_ - pass_samples_ : 0;
                    // The check is flagged when the shortfall per pass, times the passes still to
                    // come, would exceed the store. A pass that reads 3 blocks for 1 sample is
                    // short by 2; with 3000 passes left, 6000 > 4096.
                    if (short_by > 0 && (loop_endless_ || loop_left_ < 0 || short_by * static_cast<uint64_t>(loop_left_) > voice_block_store))
                        overread_ = true;
                    pass_blocks_ = pass_samples_ = 0;
                    if (loop_left_ > 0) --loop_left_;
                    ++whole_blocks_;
                    at_ = loop_start_;
                    // continue bypasses the block's own step to next: the walk resumes at the
                    // loop's first block.
                    continue;
                }
                // An endless loop that reached its end was limited by endless_plays_, so the sound
                // was cut short.
                if (loop_endless_) capped_ = true;
                loop_endless_ = false;
                break;
            case voice_extended:
                if (held >= 4) {
                    const uint32_t tc = le(body, 2);
                    const int channels = body[3] == 1 ? 2 : 1;
                    extended_format_ = {};
                    extended_format_.channels = channels;
                    extended_format_.rate =
                        static_cast<int>(256000000u / (65536u - tc) / static_cast<unsigned>(channels));
                    extended_format_.pack = body[2];
                    // Packed codes come in one stream: stereo is plain 8-bit only.
                    extended_format_.known = body[2] == voice_pack_8bit || (body[2] <= voice_pack_2bit && channels == 1);
                    extended_ = true;
                }
                break;
            case voice_new_format: {
                if (held < 12) break;
                const uint32_t r = le(body, 4);
                const int bits = body[4];
                const int channels = body[5];
                const uint32_t codec = le(body + 6, 2);
                format f;
                f.rate = r <= static_cast<uint32_t>(max_rate) ? static_cast<int>(r) : 0;
                f.bits = bits;
                f.channels = channels;
                // Only codec 0 with 8 bits, or codec 4 with 16 bits, decodes; every other pairing
                // is skipped.
                f.known = f.rate > 0 && channels >= 1 && ((codec == 0 && bits == 8) || (codec == 4 && bits == 16));
                format_ = f;
                if (f.known) {
                    // The samples come after the block's 12-byte format header.
                    to_mono(body + 12, held - 12, f, samples);
                    rate = f.rate;
                    gave = true;
                } else {
                    ++skipped_;
                }
                break;
            }
            default:  // markers, text and kinds we do not know: stepped over by their length
                break;
        }
        if (whole) {
            ++whole_blocks_;
            at_ = next;
        } else {
            // Cut short: what it held plays, and the sound ends there.
            truncated_ = true;
            // The next call then returns false, so a cut block is the last one played.
            ended_ = true;
        }
        if (gave) {
            // Samples given, silence included, buy back reads, but never beyond the full store.
            store_ = std::min(voice_block_store, store_ + samples.size());
            pass_samples_ += samples.size();
            return true;
        }
    }
    ended_ = true;
    return false;
}

voice_sound decode_voice(std::span<const uint8_t> image, std::size_t start, const voice_limits& limits) {
    voice_sound out;
    // At least one play per endless loop, so a whole-file decode always ends.
    voice_reader reader(image, start, std::max(1, limits.endless_loop_plays));
    std::vector<int16_t> in;
    int rate = 0, last_rate = 0;
    uint64_t at_last_rate = 0;  // samples played at it so far
    while (out.samples.size() < limits.max_samples && reader.next(in, rate)) {
        if (out.rate == 0) out.rate = rate;
        if (rate != last_rate) {
            // The device's resampler follows a change of rate once a buffer at most.
            if (last_rate != 0 && at_last_rate < static_cast<uint64_t>(last_rate) / 100) ++out.quick_rate_changes;
            last_rate = rate;
            at_last_rate = 0;
        }
        at_last_rate += in.size();
        const std::size_t room = limits.max_samples - out.samples.size();
        const auto n = static_cast<uint64_t>(in.size());
        uint64_t want = rate == out.rate || !limits.resampled ? n
                                                              : n * static_cast<uint64_t>(out.rate) / static_cast<uint64_t>(rate);
        if (want > room) {
            want = room;
            out.capped = true;
        }
        if (rate == out.rate || !limits.resampled) {
            out.samples.insert(out.samples.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(want));
            continue;
        }
        // Linear interpolation onto the first block's rate.
        for (uint64_t k = 0; k < want; ++k) {
            const uint64_t num = k * static_cast<uint64_t>(rate);
            const auto frac = static_cast<int64_t>(num % static_cast<uint64_t>(out.rate));
            // Output sample k reads source position k * rate / out.rate. At 22050 into 11025, k =
            // 1 lands on in[2] with frac 0.
            out.samples.push_back(voice_lerp(in, num / static_cast<uint64_t>(out.rate), frac, out.rate));
        }
    }
    // Filling max_samples without reaching the terminator counts as capped, even when the last
    // block fitted exactly.
    if (out.samples.size() >= limits.max_samples && !reader.terminated()) out.capped = true;
    out.terminated = reader.terminated();
    out.truncated = reader.truncated();
    out.capped = out.capped || reader.capped();
    out.overread = reader.overread();
    out.skipped_blocks = reader.skipped_blocks();
    out.whole_blocks = reader.whole_blocks();
    return out;
}

}  // namespace platform
