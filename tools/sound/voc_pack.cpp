// Sounds packed as the card packs them, for people who make their own: any voice file or PCM WAV in, a
// Creative Voice file of 8-bit samples or the card's 4-, 3- or 2-bit codes out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "animation/intro.h"
#include "platform/platform.h"
#include "platform/voice_blocks.h"

namespace intro {

namespace {

// The codes one byte position can take: in three-code bytes the last is the top two bits of a code.
struct slot {
    // Width of the code as given to adpcm_code: 4, 3 or 2.
    int bits;
    unsigned shift;  // where the code sits in its byte
    // The slot holds only two bits. code_of shifts its value left one, so it acts as the high two
    // bits of a 3-bit code whose low bit is 0.
    bool short_code;
};

// Lays out one packed byte. 4-bit packing gives the high nibble then the low one. 3-bit packing
// uses bits 7..5, 4..2 and then 1..0 for the short code. Any other value, 2-bit included, gives
// four 2-bit codes from the top down.
std::vector<slot> slots_of(int pack) {
    switch (pack) {
        case platform::voice_pack_4bit:
            return {{4, 4, false}, {4, 0, false}};
        case platform::voice_pack_3bit:
            return {{3, 5, false}, {3, 2, false}, {3, 0, true}};
        default:
            return {{2, 6, false}, {2, 4, false}, {2, 2, false}, {2, 0, false}};
    }
}

// Number of choices for a slot: 16, 8 or 4, and 4 for the short slot.
unsigned code_count(const slot& s) { return s.short_code ? 4u : 1u << s.bits; }
// For the short slot, index 0..3 becomes code 0, 2, 4 or 6.
unsigned code_of(const slot& s, unsigned i) { return s.short_code ? i << 1 : i; }

}  // namespace

// Encodes greedily. Each code is picked by trying every candidate with a one-code lookahead
// against the next sample. The output is the raw first sample followed by one byte per
// slots.size() codes. For example, 10 samples at 4-bit leave 9 codes, which fill 5 bytes, giving 6
// bytes in all.
std::vector<uint8_t> pack_samples(const std::vector<uint8_t>& samples, int pack) {
    std::vector<uint8_t> out;
    if (samples.empty()) return out;
    out.push_back(samples[0]);  // the reference byte is the first sample
    // The tracked state starts from the same value as the reference byte written above.
    platform::adpcm_state state{samples[0], 0};
    const std::vector<slot> slots = slots_of(pack);
    // Clamps to the last sample, so the codes that fill out the final byte past the end aim at the
    // last sample instead of reading beyond it.
    auto target = [&samples](std::size_t i) { return static_cast<int>(samples[std::min(i, samples.size() - 1)]); };
    std::size_t i = 1;
    // i advances once per slot inside the loop below, so it can pass samples.size() before the
    // outer test sees it again.
    while (i < samples.size()) {
        uint8_t byte = 0;
        for (std::size_t k = 0; k < slots.size(); ++k, ++i) {
            const slot& s = slots[k];
            const slot& after = slots[(k + 1) % slots.size()];
            // The code whose result, and the best next code after it, land nearest the two next samples.
            unsigned best = 0;
            // Stands in for infinity; every real cost is far smaller.
            int best_cost = 1 << 30;
            for (unsigned c = 0; c < code_count(s); ++c) {
                // adpcm_code advances the state it is given, so each trial, and each lookahead,
                // works on a copy.
                platform::adpcm_state a = state;
                const int cost = std::abs(platform::adpcm_code(a, s.bits, code_of(s, c)) - target(i));
                int ahead = 1 << 30;
                for (unsigned d = 0; d < code_count(after); ++d) {
                    platform::adpcm_state b = a;
                    ahead = std::min(ahead, std::abs(platform::adpcm_code(b, after.bits, code_of(after, d)) - target(i + 1)));
                }
                // The current error counts double the lookahead error. For example, cost 3 with
                // ahead 4 scores 10 and loses to cost 4 with ahead 1, which scores 9. The strict <
                // keeps the lower code on a tie.
                if (2 * cost + ahead < best_cost) {
                    best_cost = 2 * cost + ahead;
                    best = c;
                }
            }
            // Only the chosen code moves the real state on.
            platform::adpcm_code(state, s.bits, code_of(s, best));
            // Stores the slot index, not code_of(best). For the short slot, index 0..3 fills bits
            // 1..0.
            byte = static_cast<uint8_t>(byte | (best << s.shift));
        }
        out.push_back(byte);
    }
    return out;
}

namespace {

// Reads `bytes` bytes little-endian starting at `at`; for example 34 12 gives 0x1234. The caller
// must keep at + bytes within the string.
uint32_t le(const std::string& b, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// A RIFF WAVE of 8- or 16-bit PCM, its channels mixed. False when it is not one.
bool read_wav(const std::string& b, int& rate, std::vector<int16_t>& out) {
    // A RIFF WAVE needs at least the 12-byte header, "RIFF" at 0 and "WAVE" at 8.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    int channels = 0, bits = 0;
    // Walks the chunks while a full 8-byte chunk header remains.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = le(b, at + 4, 4);
        // held is the body length that is actually present, so a data chunk cut short is read only
        // as far as the file goes.
        const std::size_t body = at + 8, held = std::min<std::size_t>(size, b.size() - body);
        // In the fmt body, the format tag sits at offset 0, channels at 2, rate at 4 and bits per
        // sample at 14.
        if (id == "fmt " && held >= 16) {
            if (le(b, body, 2) != 1) return false;  // PCM only
            channels = static_cast<int>(le(b, body + 2, 2));
            rate = static_cast<int>(le(b, body + 4, 4));
            bits = static_cast<int>(le(b, body + 14, 2));
        } else if (id == "data") {
            // A data chunk seen before any fmt chunk has channels 0 and is refused.
            if (channels < 1 || (bits != 8 && bits != 16)) return false;
            // One frame holds every channel of one sample time; for example, stereo 16-bit makes 4
            // bytes.
            const std::size_t frame = static_cast<std::size_t>(channels * bits / 8);
            for (std::size_t f = body; f + frame <= body + held; f += frame) {
                int32_t sum = 0;
                for (int c = 0; c < channels; ++c) {
                    const std::size_t p = f + static_cast<std::size_t>(c * bits / 8);
                    // 8-bit WAV is unsigned around 128 and is scaled to 16-bit: 255 gives 32512
                    // and 0 gives -32768.
                    sum += bits == 8 ? (static_cast<uint8_t>(b[p]) - 128) * 256 : static_cast<int16_t>(le(b, p, 2));
                }
                // Mixes the channels by averaging, so the sum cannot overflow an int16_t.
                out.push_back(static_cast<int16_t>(sum / channels));
            }
            return true;
        }
        // Chunk bodies are padded to an even length, so an odd size skips one extra byte.
        at = body + size + (size & 1);
    }
    // Reached when the chunks run out before any data chunk.
    return false;
}

}  // namespace

}  // namespace intro

int pack_voice(const std::string& in, const std::string& out, int bits, std::size_t block_bytes) {
    // Any other bits value gives -1 and is refused below.
    const int pack = bits == 8   ? platform::voice_pack_8bit
                     : bits == 4 ? platform::voice_pack_4bit
                     : bits == 3 ? platform::voice_pack_3bit
                     : bits == 2 ? platform::voice_pack_2bit
                                 : -1;
    if (pack < 0) {
        std::fprintf(stderr, "zmarlo-assets: --bits takes 8, 4, 3 or 2\n");
        return 2;
    }
    std::string bytes;
    if (!platform::read_whole_file(in, bytes)) {
        std::fprintf(stderr, "zmarlo-assets: cannot read %s\n", in.c_str());
        return 1;
    }
    int rate = 0;
    std::vector<int16_t> samples;
    // The Creative Voice check compares the 20-byte signature and needs the file to reach at least
    // voice_data_start bytes.
    if (bytes.size() >= platform::voice_data_start && std::memcmp(bytes.data(), "Creative Voice File\x1A", 20) == 0) {
        platform::voice_sound s = platform::decode_voice(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        rate = s.rate;
        samples = std::move(s.samples);
    } else if (!intro::read_wav(bytes, rate, samples)) {
        std::fprintf(stderr, "zmarlo-assets: %s: neither a Creative Voice file nor a PCM WAV\n", in.c_str());
        return 1;
    }
    // The card's clock divides 1 MHz by 256 - time constant.
    const long divisor = rate > 0 ? std::lround(1000000.0 / rate) : 0;
    // The time constant is one byte, 256 - divisor, so the divisor must lie between 1 and 256.
    if (divisor < 1 || divisor > 256) {
        std::fprintf(stderr, "zmarlo-assets: %s: %d samples a second is outside what the card plays (3906 to 1000000)\n",
                     in.c_str(), rate);
        return 1;
    }
    std::vector<uint8_t> u8(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        u8[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(samples[i] / 256.0)) + 128, 0, 255));
    // 8-bit output stores the samples as they are. Other depths go through pack_samples, which
    // writes the reference byte first.
    const std::vector<uint8_t> data = pack == platform::voice_pack_8bit ? u8 : intro::pack_samples(u8, pack);
    const std::vector<uint8_t> voc = intro::make_voc(data, static_cast<uint8_t>(256 - divisor), pack, block_bytes);
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(voc.data()), static_cast<std::streamsize>(voc.size()));
    // The stream stays failed if it never opened, so a failed open and a failed write give the
    // same message.
    if (!f) {
        std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
