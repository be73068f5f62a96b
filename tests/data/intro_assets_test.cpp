// The built intro animation and sound effects: loaded through the game's own decoders, and read by other
// programs (ffmpeg, sox) the same way, when those are installed. The tool's exports are checked alongside.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flics/flics.h"
#include "imaging/imaging.h"
#include "platform/platform.h"
#include "platform/voice_blocks.h"
#include "vgakern/vgakern.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The four effect files the sound tests and the interop test walk.
const char* const EFFECTS[] = {"ghit.voc", "expl.voc", "fried.voc", "ric1.voc"};

std::string data_file(const std::string& name) { return std::string(ZM_DATA_DIR) + "/" + name; }

// A read failure returns an empty vector; tests treat empty as no file.
Bytes read_bytes(const std::string& path) {
    std::string s;
    if (!platform::read_whole_file(path, s)) return {};
    return Bytes(s.begin(), s.end());
}

using zm_test::TempDir;

// Runs a shell command; its exit code, or -1 when it did not end normally (a crash).
int run(const std::string& command) {
    int status = std::system(command.c_str());
    // std::system gives -1 when no shell could run; WIFEXITED is false when the command was
    // killed.
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// command -v exits 0 only when the shell finds the program.
bool have(const char* tool) { return run(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }

// The records of an FLI file: header, then (frame header, payload) pairs.
struct Fli {
    flics::FLI_HDR head{};
    std::vector<flics::FRAME_HDR> frames;
    std::vector<Bytes> payloads;
};

// Needs 128 header bytes; a shorter file gives an empty Fli. Each record is a 16-byte header plus
// payload, walked by the header's SIZE. The walk stops at a record smaller than its own header or
// running past the end, and ignores fewer than 16 trailing bytes.
Fli parse(const Bytes& file) {
    Fli f;
    if (file.size() < 128) return f;
    flics::load(file.data(), f.head);
    std::size_t at = 128;
    while (file.size() - at >= 16) {
        flics::FRAME_HDR h;
        flics::load(file.data() + at, h);
        if (h.SIZE < 16 || static_cast<std::size_t>(h.SIZE) > file.size() - at) break;
        f.frames.push_back(h);
        // The payload excludes the 16-byte record header and runs to the record's declared end.
        f.payloads.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at + 16),
                                file.begin() + static_cast<std::ptrdiff_t>(at + h.SIZE));
        at += static_cast<std::size_t>(h.SIZE);
    }
    return f;
}

platform::voice_sound decode(const Bytes& voc) { return platform::decode_voice(voc); }

class IntroAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // Every fixture test starts from a fresh read and parse, so a test that changes the page
        // cannot change the records the next one sees.
        fli_bytes = read_bytes(data_file("zmrlo.fls"));
        ASSERT_FALSE(fli_bytes.empty()) << "no zmrlo.fls in " << ZM_DATA_DIR;
        fli = parse(fli_bytes);
    }
    Bytes fli_bytes;
    Fli fli;
};

// The pictures as the game shows them: title first, then every picture record through FRAMEUNCOMP.
// Returns the page after each picture record.
std::vector<Bytes> play_pictures(const Fli& fli) {
    // Sound records are skipped. Each picture record is decoded onto whatever SCN already holds,
    // so callers must point SCN at a 64000-byte page first. A copy of the page is kept after each
    // one.
    std::vector<Bytes> pages;
    for (std::size_t r = 0; r < fli.frames.size(); ++r) {
        if (fli.frames[r].MAGIC == flics::VOC_MAGIC) continue;
        flics::FRAMEUNCOMP(vgakern::SCN, fli.frames[r], fli.payloads[r]);
        pages.emplace_back(vgakern::SCN, vgakern::SCN + 64000);
    }
    return pages;
}

TEST_F(IntroAssets, AnimationInThePublishedLayoutWithASoundFrame) {
    EXPECT_EQ(fli.head.MAGIC, 0xAF11);
    EXPECT_EQ(fli.head.SIZE, static_cast<int32_t>(fli_bytes.size()));
    EXPECT_EQ(fli.head.WIDTH, 320);
    EXPECT_EQ(fli.head.HEIGHT, 200);
    EXPECT_EQ(fli.head.SPEED, 8);
    // One record more than FRAMES, the last being the ring record.
    ASSERT_EQ(fli.frames.size(), fli.head.FRAMES + 1u) << "the first record plus FRAMES, the ring record last";

    int pictures = 0, sounds = 0;
    for (std::size_t r = 0; r < fli.frames.size(); ++r) {
        if (fli.frames[r].MAGIC != flics::VOC_MAGIC) {
            EXPECT_EQ(fli.frames[r].MAGIC, flics::fli_frame_magic);
            EXPECT_LE(fli.payloads[r].size(), 0xFFFFu);
            ++pictures;
            continue;
        }
        ++sounds;
        const Bytes& voc = fli.payloads[r];
        ASSERT_GE(voc.size(), 26u);
        EXPECT_EQ(std::memcmp(voc.data(), "Creative Voice File\x1A", 20), 0);
        // Each sound payload must stay under four times 65528 bytes.
        EXPECT_LT(voc.size(), 4u * 65528);
        auto sound = decode(voc);
        EXPECT_GT(sound.rate, 0);
        EXPECT_GT(sound.samples.size(), static_cast<std::size_t>(sound.rate));  // a tune, not a click
        EXPECT_TRUE(sound.terminated);
        EXPECT_FALSE(sound.truncated);
        // The game stops the voice right after the last picture (record FRAMES - 1): the tune ends before.
        const double until_stop = (fli.head.FRAMES - 1.0 - static_cast<double>(r)) * fli.head.SPEED / 70.0;
        EXPECT_LT(static_cast<double>(sound.samples.size()) / sound.rate, until_stop);
    }
    EXPECT_GE(sounds, 1);
    // The ring record is not counted, so between 20 and 40 real pictures are required.
    EXPECT_GE(pictures - 1, 20) << "pictures, not counting the ring record";
    EXPECT_LE(pictures - 1, 40);

    // The first record: the colours and a whole byte-run picture.
    flics::CHUNK_HDR first;
    flics::load(fli.payloads[0].data(), first);
    EXPECT_EQ(first.KIND, flics::FLI_COLOR);
    flics::CHUNK_HDR second;
    // The second chunk starts where the first one's SIZE says it ends, read as 16 bits.
    flics::load(fli.payloads[0].data() + static_cast<uint16_t>(first.SIZE), second);
    EXPECT_EQ(second.KIND, flics::FLI_BRUN);
}

TEST_F(IntroAssets, StartsOnTheTitleKeepsItsColoursAndRingsBackToIt) {
    // The mode and active page must be set up before LOADPCX and FRAMEUNCOMP write through SCN.
    vgakern::init_vgakern();
    vgakern::OPENMODE(2);
    vgakern::SETPAGEACTIVE(2);
    ASSERT_EQ(imaging::LOADPCX(data_file("zmrlo.pcx")), 0);
    const Bytes title(vgakern::SCN, vgakern::SCN + 64000);
    const vgakern::RGBLIST title_colours = imaging::RGB256;
    // The page is cleared after the title snapshot, so a first record that matches the title must
    // have drawn all of it itself.
    std::memset(vgakern::SCN, 0, 64000);

    std::vector<Bytes> pages = play_pictures(fli);
    vgakern::CLOSEMODE();
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages.front(), title) << "the animation must not jump away from the title picture";
    EXPECT_EQ(pages.back(), title) << "the ring record leads back to the first picture";
    std::size_t changed = 0;
    // Counts adjacent pairs up to the second-last page; the ring step is left out, so size - 2
    // comparisons must all differ.
    for (std::size_t i = 1; i + 1 < pages.size(); ++i) changed += pages[i] != pages[i - 1];
    EXPECT_EQ(changed, pages.size() - 2) << "every picture in between moves";
    EXPECT_NE(pages[pages.size() - 2], title);
    // 768 bytes is the full 256-entry colour table; the animation's colour chunks must leave the
    // title's colours in the DAC.
    EXPECT_EQ(std::memcmp(platform::dac(), title_colours.data(), 768), 0) << "the title's colours, kept";
}

TEST(IntroSounds, EffectsAreShortCleanVoiceFiles) {
    for (const char* name : EFFECTS) {
        SCOPED_TRACE(name);
        const Bytes voc = read_bytes(data_file(name));
        // The 26-byte header plus the first block's header and parameter bytes reach offset 31,
        // read below.
        ASSERT_GE(voc.size(), 32u);
        EXPECT_LE(voc.size(), 65528u);
        EXPECT_EQ(std::memcmp(voc.data(), "Creative Voice File\x1A", 20), 0);
        EXPECT_EQ(voc[20] | voc[21] << 8, 26);
        EXPECT_EQ(voc[22] | voc[23] << 8, 0x010A);
        EXPECT_EQ(voc[24] | voc[25] << 8, 0x1129);
        EXPECT_EQ(voc[26], 1);  // one sound block
        EXPECT_EQ(voc[31], 0);  // 8-bit unsigned
        // The file must end on a zero byte.
        EXPECT_EQ(voc.back(), 0);
        auto sound = decode(voc);
        EXPECT_TRUE(sound.terminated);
        EXPECT_EQ(sound.rate, 11111);
        ASSERT_GT(sound.samples.size(), 1000u);
        // Starts and ends on silence, so nothing clicks.
        EXPECT_LE(std::abs(sound.samples.front()), 256);
        EXPECT_LE(std::abs(sound.samples.back()), 256);
        int peak = 0;
        for (int16_t s : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 16000);
    }
}

// ----- other programs read our files the same way ----------------------------------------------------------

// Raw bytes of a command's output written to a file.
Bytes output_of(const std::string& command, const std::string& file) {
    // Stdout goes to the file and stderr is dropped; any non-zero exit returns empty bytes.
    if (run(command + " > '" + file + "' 2>/dev/null") != 0) return {};
    return read_bytes(file);
}

TEST_F(IntroAssets, FfmpegShowsThePicturesOurExportShows) {
    if (!have("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir tmp;
    ASSERT_EQ(run(std::string("'") + ZM_ASSETS_EXE + "' export '" + data_file("zmrlo.fls") + "' '" + tmp.path.string() + "'"), 0);
    // ffmpeg skips the sound records and shows the ring record as the last frame.
    const Bytes theirs = output_of("ffmpeg -v error -i '" + data_file("zmrlo.fls") +
                                       "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -",
                                   tmp / "ffmpeg.rgb");
    std::vector<std::size_t> picture_records;
    // The export names each sound record's WAV by its record index with four digits; each must
    // exist.
    for (std::size_t r = 0; r < fli.frames.size(); ++r) {
        char wav[32];
        std::snprintf(wav, sizeof wav, "zmrlo-%04zu.wav", r);
        if (fli.frames[r].MAGIC != flics::VOC_MAGIC)
            picture_records.push_back(r);
        else
            EXPECT_TRUE(fs::exists(tmp / wav)) << wav;
    }
    // One rgb24 frame is 320 × 200 × 3 = 192000 bytes; ffmpeg must give one per picture record,
    // ring record included.
    ASSERT_EQ(theirs.size(), picture_records.size() * 192000);
    // Our pictures, in record order (the names sort that way), read back by ffmpeg too.
    const Bytes ours = output_of("ffmpeg -v error -pattern_type glob -i '" + tmp.path.string() +
                                     "/zmrlo-*.png' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -",
                                 tmp / "ours.rgb");
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < picture_records.size(); ++i) {
        // Both sides come from 6-bit colours: compare those.
        bool same = true;
        // Dropping the two low bits compares at the 6-bit precision both sides started from; the
        // loop stops at the first difference.
        for (std::size_t k = i * 192000; k < (i + 1) * 192000 && same; ++k) same = (ours[k] >> 2) == (theirs[k] >> 2);
        EXPECT_TRUE(same) << "record " << picture_records[i] << " differs from ffmpeg's frame " << i;
    }
}

TEST(IntroSoundsInterop, SoxAndFfmpegReadTheVoiceFilesAsWeDo) {
    const bool sox = have("sox"), ffmpeg = have("ffmpeg");
    if (!sox && !ffmpeg) GTEST_SKIP() << "neither sox nor ffmpeg is installed";
    TempDir tmp;
    for (const char* name : EFFECTS) {
        SCOPED_TRACE(name);
        const std::string file = data_file(name);
        auto ours = decode(read_bytes(file));
        // The expected bytes are the decoder's samples copied as they sit in memory, compared with
        // the little-endian 16-bit output of each program.
        Bytes expected(ours.samples.size() * 2);
        std::memcpy(expected.data(), ours.samples.data(), expected.size());
        if (sox) {
            EXPECT_EQ(output_of("sox '" + file + "' -t raw -e signed -b 16 -", tmp / "sox.raw"), expected) << "sox";
            // sox --i -r prints the rate; only the first six characters are compared.
            const Bytes rate = output_of("sox --i -r '" + file + "'", tmp / "rate.txt");
            EXPECT_EQ(std::string(rate.begin(), rate.end()).substr(0, 6), "11111.") << "1000000 / 90";
        }
        if (ffmpeg) {
            EXPECT_EQ(output_of("ffmpeg -v error -i '" + file + "' -f s16le -", tmp / "ff.raw"), expected) << "ffmpeg";
        }
        // The tool's export: a WAV at the voice's own rate with the same samples.
        ASSERT_EQ(run(std::string("'") + ZM_ASSETS_EXE + "' export '" + file + "' '" + tmp.path.string() + "'"), 0);
        const std::string wav = tmp / (fs::path(name).stem().string() + ".wav");
        const Bytes w = read_bytes(wav);
        ASSERT_GE(w.size(), 44u);
        // Bytes 24 to 26 hold the low three bytes of the WAV sample rate.
        EXPECT_EQ(w[24] | w[25] << 8 | w[26] << 16, 11111);
        // The samples after the 44-byte header must be exactly the decoder's, with nothing more.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), w.begin() + 44, w.end()));
        if (sox) {
            EXPECT_EQ(output_of("sox '" + wav + "' -t raw -e signed -b 16 -", tmp / "wav.raw"), expected);
        }
    }
}

TEST(IntroExport, DamagedFilesEndInOneLineNotACrash) {
    const Bytes fli = read_bytes(data_file("zmrlo.fls"));
    const Bytes voc = read_bytes(data_file("expl.voc"));
    ASSERT_FALSE(fli.empty());
    ASSERT_FALSE(voc.empty());
    Bytes bad_magic = fli;
    // Overwrites a byte of the file header's magic.
    bad_magic[4] = 0x12;
    Bytes bad_record = fli;
    bad_record[128] = 0x08;  // the first record says 8 bytes: less than its own header
    bad_record[129] = bad_record[130] = bad_record[131] = 0;
    Bytes huge_record = fli;
    // Sets the top byte of the first record's size, so it claims far more than the file holds.
    huge_record[131] = 0x7F;
    Bytes not_voc = voc;
    not_voc[0] = 'X';
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut.fls", Bytes(fli.begin(), fli.begin() + 70000)},
        {"short.fls", Bytes(fli.begin(), fli.begin() + 100)},
        {"magic.fls", bad_magic},
        {"small.fls", bad_record},
        {"huge.fls", huge_record},
        {"cut.voc", Bytes(voc.begin(), voc.begin() + 5000)},
        {"header.voc", Bytes(voc.begin(), voc.begin() + 20)},
        {"notvoc.voc", not_voc},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(tmp / c.name, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
        const int code = run(std::string("'") + ZM_ASSETS_EXE + "' export '" + (tmp / c.name) + "' '" +
                             (tmp / "out") + "' 2> '" + (tmp / "err.txt") + "'");
        // Greater than 0 also rules out -1, which run returns for a crash.
        EXPECT_GT(code, 0);
        const Bytes err = read_bytes(tmp / "err.txt");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << std::string(err.begin(), err.end());
    }
}

}  // namespace
