// The intro animation and the sound effects: how they are made, and how any FLI or Creative Voice file is
// exported to pictures and sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes DIR/zmrlo.fls (from the title picture DIR/zmrlo.pcx, which must already be there) and the four
// sound effects. Throws std::runtime_error with a one-line reason when it cannot.
void build_intro_and_sounds(const std::string& dir);

// DIR/NAME-NNNN.png for each picture record (the page after it, through the colours set so far) and
// DIR/NAME-NNNN.wav for each sound record. 0, or one line on standard error and non-zero.
int export_fli(const std::string& file, const std::string& dir);
// DIR/NAME.wav at the voice's own rate. 0, or one line on standard error and non-zero.
int export_voc(const std::string& file, const std::string& dir);
// OUT: the sound of IN (a Creative Voice file or a PCM WAV, mixed to mono) as a Creative Voice file in
// packing `bits` (8, 4, 3 or 2) cut into blocks of at most `block_bytes`. 0, or one line on standard error.
int pack_voice(const std::string& in, const std::string& out, int bits, std::size_t block_bytes);

namespace intro {

// ----- Creative Voice files ------------------------------------------------------------------------------
constexpr uint8_t effect_time_constant = 166;  // 1000000 / (256 - 166) = 11111 samples per second

// A whole file: the 26-byte header, one sound block of 8-bit unsigned mono samples, the terminator.
std::vector<uint8_t> make_voc(const std::vector<uint8_t>& samples, uint8_t time_constant);
// The same with `data` in packing `pack` (0 plain bytes; 1, 2, 3 the card's packed codes after their reference
// byte), cut into a sound block and continuation blocks of at most `block_bytes` (0: as few as fit).
std::vector<uint8_t> make_voc(const std::vector<uint8_t>& data, uint8_t time_constant, int pack, std::size_t block_bytes);

// Packs 8-bit unsigned samples into the card's codes: the reference byte, then each code chosen to bring the
// card's reference nearest the next sample.
std::vector<uint8_t> pack_samples(const std::vector<uint8_t>& samples, int pack);

// The sounds, as 8-bit unsigned samples at 1000000 / (256 - effect_time_constant) per second.
std::vector<uint8_t> synth_shot();
std::vector<uint8_t> synth_explosion();
std::vector<uint8_t> synth_fried();
std::vector<uint8_t> synth_ricochet();
std::vector<uint8_t> synth_jingle();  // the intro's tune

// 16-bit mono WAV.
bool write_wav(const std::string& path, int rate, const std::vector<int16_t>& samples);

// ----- FLI writing ----------------------------------------------------------------------------------------
constexpr int page_width = 320;
constexpr int page_height = 200;
constexpr std::size_t page_size = 64000;

std::vector<uint8_t> chunk_color(const uint8_t* rgb6);                         // all 256 entries
std::vector<uint8_t> chunk_brun(const uint8_t* page);                          // the whole picture
std::vector<uint8_t> chunk_lc(const uint8_t* before, const uint8_t* after);    // empty: no change
std::vector<uint8_t> picture_record(const std::vector<std::vector<uint8_t>>& chunks);
std::vector<uint8_t> sound_record(const std::vector<uint8_t>& voc);
// The 128-byte header and the records; frames = records - 1 (the ring record is not counted).
std::vector<uint8_t> fli_file(const std::vector<std::vector<uint8_t>>& records, uint16_t speed);

}  // namespace intro
