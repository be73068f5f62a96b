// FLI animations to pictures and sound: every record decoded with the game's own frame decoder, every
// sound record with the voice output's decoder.
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "flics/flics.h"
#include "animation/intro.h"
#include "platform/platform.h"
#include "platform/png.h"
#include "platform/voice_blocks.h"

namespace {

// Marks a fault in the file's contents, as against a failure to write output. Both kinds reach the
// same catch in export_fli and are printed the same way.
struct bad_file : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds the output name from the stem, the record index zero-padded to four digits and the
// extension. For example, stem "out/intro", index 7 and "png" give "out/intro-0007.png". Indices
// above 9999 simply get more digits, and the 32-byte buffer holds the widest int with the dash,
// dot and a short extension.
std::string numbered(const std::string& stem, int index, const char* ext) {
    char tail[32];
    std::snprintf(tail, sizeof tail, "-%04d.%s", index, ext);
    return stem + tail;
}

// Walks the records in file order, starting right after the file header; each record's SIZE counts
// its own header. The page and the DAC are kept from one record to the next, so each decode works
// on whatever the earlier records left.
void export_records(const std::string& bytes, const std::string& stem) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    // Checked before load reads the header, so a short file never has bytes read past its end.
    if (size < sizeof(flics::FLI_HDR)) throw bad_file("too short for an FLI header");
    flics::FLI_HDR head;
    flics::load(data, head);
    if (head.MAGIC != flics::fli_file_magic) {
        char why[64];
        std::snprintf(why, sizeof why, "not an FLI animation (magic %04Xh, not AF11h)", head.MAGIC);
        throw bad_file(why);
    }
    // The game starts on whatever the screen held; the export starts on black.
    std::vector<uint8_t> page(intro::page_size, 0);
    const std::vector<uint8_t> black(768, 0);
    // platform::dac() is read back for every picture, so until a record changes it, pictures are
    // converted with this all-zero 768-byte palette.
    platform::set_dac(black.data());
    // Four bytes for each page pixel.
    std::vector<uint8_t> rgba(4 * page.size());

    std::size_t at = sizeof(flics::FLI_HDR);
    // The first record, then FRAMES more (the last leads back to the first picture in the usual layout).
    for (int record = 0; record <= head.FRAMES && at < size; ++record) {
        char where[48];
        // Prefix for every error about this record, naming its index and its starting offset.
        std::snprintf(where, sizeof where, "record %d at byte %zu: ", record, at);
        // The loop condition guarantees at < size, so size - at cannot wrap.
        if (size - at < sizeof(flics::FRAME_HDR)) throw bad_file(std::string(where) + "header cut off");
        flics::FRAME_HDR frame;
        flics::load(data + at, frame);
        // A SIZE smaller than the header would make the payload length below negative, and a zero
        // SIZE would leave at where it is, so the same record would repeat.
        if (frame.SIZE < static_cast<int32_t>(sizeof(flics::FRAME_HDR)))
            throw bad_file(std::string(where) + "size " + std::to_string(frame.SIZE) + " is too small");
        // The check above already rules out negative values, so the cast to size_t cannot wrap
        // here.
        if (static_cast<std::size_t>(frame.SIZE) > size - at)
            throw bad_file(std::string(where) + "size " + std::to_string(frame.SIZE) + " runs past the end of the file");
        std::span<const uint8_t> payload(data + at + sizeof(flics::FRAME_HDR), frame.SIZE - sizeof(flics::FRAME_HDR));
        if (frame.MAGIC == flics::VOC_MAGIC) {
            platform::voice_sound sound = platform::decode_voice(payload);
            // A rate of 0 means the decoder found nothing it could play.
            if (sound.rate == 0) throw bad_file(std::string(where) + "a sound record without sound");
            const std::string out = numbered(stem, record, "wav");
            if (!intro::write_wav(out, sound.rate, sound.samples)) throw std::runtime_error("cannot write " + out);
            // The WAV is written first, so a cut-off sound still leaves a file holding what
            // decoded. The throw then fails the whole export and stops the remaining records.
            if (sound.truncated) throw bad_file(std::string(where) + "its voice data ends inside a block");
        } else {
            // Decodes onto the page left by earlier records; the record may also change the DAC.
            flics::FRAMEUNCOMP(page.data(), frame, payload);
            // Converts using the palette as it stands after this record's decode.
            platform::indexed_to_rgba(page.data(), page.size(), platform::dac(), rgba.data());
            const std::string out = numbered(stem, record, "png");
            if (!platform::write_png(out, intro::page_width, intro::page_height, rgba.data())) throw std::runtime_error("cannot write " + out);
        }
        // Every record advances by its own SIZE; the loop stops once at reaches the end.
        at += static_cast<std::size_t>(frame.SIZE);
    }
}

}  // namespace

// Returns 0 on success and 1 on any failure, after printing a message to stderr. A read failure
// returns before any directory is created.
int export_fli(const std::string& file, const std::string& dir) {
    std::string bytes;
    if (!platform::read_whole_file(file, bytes)) {
        std::fprintf(stderr, "zmarlo-assets: cannot read %s\n", file.c_str());
        return 1;
    }
    std::error_code ec;
    // The error code is ignored. If the directory is missing, the failure shows up later as
    // "cannot write" from the first output.
    std::filesystem::create_directories(dir, ec);
    // Output names are the directory plus the input's name without its extension: "anim/INTRO.FLI"
    // into "out" gives "out/INTRO".
    const std::string stem = (std::filesystem::path(dir) / std::filesystem::path(file).stem()).string();
    try {
        export_records(bytes, stem);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zmarlo-assets: %s: %s\n", file.c_str(), e.what());
        return 1;
    }
    return 0;
}
