// Creative Voice data blocks to PCM: what the voice output plays, and what the asset tool exports.
// The blocks are read from byte 26 of the file image on, as the card's driver does; the header before them
// is not looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

constexpr std::size_t voice_data_start = 26;
constexpr std::size_t voice_block_store = 4096;  // some tens of microseconds of reading

struct voice_limits {
    int endless_loop_plays = 2;          // a repeat block of FFFFh ("for ever") plays its loop this often
    std::size_t max_samples = 1u << 24;  // output beyond this is cut off
    // false: each block's samples as they are, not brought to the first block's rate (a 1 Hz block after a
    // 1 MHz one would be a million samples each): enough to check a file, in the work of the samples it holds.
    bool resampled = true;
};

struct voice_sound {
    int rate = 0;                  // samples per second; 0 when no block gave sound or silence
    std::vector<int16_t> samples;  // mono, signed 16-bit
    bool terminated = false;       // the terminator block was reached
    bool truncated = false;        // the data ended inside a block: what it held is in samples
    uint64_t whole_blocks = 0;     // blocks read whole before the end (0 with a cut first block: damaged)
    bool capped = false;           // an endless loop or max_samples cut the sound short
    bool overread = false;         // blocks came far faster than samples (a loop that plays almost nothing)
    uint64_t skipped_blocks = 0;   // sound in a packing this decoder does not know
    uint64_t quick_rate_changes = 0;  // blocks at another rate after less than 10 ms at the rate before
};

// The card's packed sound: each code moves a reference byte by a step that widens after a large code and
// narrows after a zero one. Packings as the sound block names them: 1 four-bit codes, two to a byte;
// 2 three codes to a byte (3, 3 and 2 bits, the last two the top bits of a three-bit code); 3 four two-bit
// codes. The first block of a sound starts with the reference byte; continuation blocks carry on from there.
constexpr int voice_pack_8bit = 0, voice_pack_4bit = 1, voice_pack_3bit = 2, voice_pack_2bit = 3;
struct adpcm_state {
    uint8_t reference = 128;
    int level = 0;  // the step's row in the card's table
};
// One code of `bits` (4, 3 or 2) bits, sign in the top bit: moves and returns the reference.
uint8_t adpcm_code(adpcm_state& s, int bits, unsigned code);
// Every code in `bytes` of packing `pack`, appended to `out` as signed 16-bit samples.
void adpcm_unpack(std::span<const uint8_t> bytes, int pack, adpcm_state& s, std::vector<int16_t>& out);
constexpr int adpcm_codes_per_byte(int pack) { return pack == voice_pack_4bit ? 2 : pack == voice_pack_3bit ? 3 : 4; }

// Walks the data blocks one at a time as they play, the way the card's driver reads them from memory: each
// call gives the next stretch of sound at its own rate. Endless loops run for ever unless limited. Every
// block read costs one and every sample given earns one back, up to a store of voice_block_store: a walk
// that reads blocks faster than it gives samples runs dry and ends there (overread), so no file makes one
// call read more than the store and a block a sample, and a loop of empty blocks cannot hold the player.
// A loop whose pass reads more blocks than it plays samples is found at its first pass back (overread),
// even where a limit on its plays ends it before it runs dry.
class voice_reader {
public:
    // endless_loop_plays 0: a repeat block of FFFFh loops until the voice is stopped.
    voice_reader(std::span<const uint8_t> image, std::size_t start, int endless_loop_plays = 0);

    // The next sound or silence block as mono samples (possibly none) at `rate`; false at the end.
    bool next(std::vector<int16_t>& samples, int& rate);

    bool terminated() const { return terminated_; }
    bool truncated() const { return truncated_; }
    bool capped() const { return capped_; }
    bool overread() const { return overread_; }
    uint64_t skipped_blocks() const { return skipped_; }
    uint64_t whole_blocks() const { return whole_blocks_; }

private:
    struct format {
        bool known = false;  // false: the last sound block was skipped, and so are its continuations
        int rate = 0;
        int bits = 8;  // 8: unsigned bytes, 16: signed little-endian words
        int channels = 1;
        int pack = voice_pack_8bit;
    };
    void to_mono(const uint8_t* data, std::size_t bytes, const format& f, std::vector<int16_t>& out) const;
    // A sound block's samples: packed ones start from their reference byte when `first`.
    void decode(const uint8_t* data, std::size_t bytes, const format& f, bool first, std::vector<int16_t>& out);

    std::span<const uint8_t> image_;
    std::size_t at_;
    int endless_plays_;
    format format_;
    bool extended_ = false;  // a type-8 block waits for the type-1 block it describes
    format extended_format_;
    adpcm_state adpcm_;
    std::size_t loop_start_ = 0;
    long loop_left_ = 0;
    bool loop_endless_ = false;
    std::size_t store_;  // blocks the walk may still read ahead of its samples
    uint64_t pass_blocks_ = 0, pass_samples_ = 0;  // read and given in this pass of the loop
    bool ended_ = false, terminated_ = false, truncated_ = false, capped_ = false, overread_ = false;
    uint64_t skipped_ = 0, whole_blocks_ = 0;
};

// Decodes the blocks of a whole file image (header included), from `start` on. Later blocks at another
// rate than the first are resampled to the first one's rate.
voice_sound decode_voice(std::span<const uint8_t> image, std::size_t start = voice_data_start,
                         const voice_limits& limits = {});

// Block types.
constexpr uint8_t voice_terminator = 0;
constexpr uint8_t voice_sound_data = 1;
constexpr uint8_t voice_continuation = 2;
constexpr uint8_t voice_silence = 3;
constexpr uint8_t voice_marker = 4;
constexpr uint8_t voice_text = 5;
constexpr uint8_t voice_repeat = 6;
constexpr uint8_t voice_repeat_end = 7;
constexpr uint8_t voice_extended = 8;
constexpr uint8_t voice_new_format = 9;

// The sample `frac / one` of the way from in[i] to in[i + 1]; past the last sample its level holds.
inline int16_t voice_lerp(std::span<const int16_t> in, std::size_t i, int64_t frac, int64_t one) {
    const int64_t a = in[i];
    const int64_t b = i + 1 < in.size() ? in[i + 1] : a;
    return static_cast<int16_t>(a + (b - a) * frac / one);
}

// The rate a type-1 time constant gives: 1000000 / (256 - tc).
inline int voice_rate_of(uint8_t time_constant) { return 1000000 / (256 - time_constant); }

}  // namespace platform
