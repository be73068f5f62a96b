// Creative Voice files to WAV, decoded as the game's voice output decodes them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "animation/intro.h"
#include "platform/platform.h"
#include "platform/voice_blocks.h"

namespace intro {

bool write_wav(const std::string& path, int rate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(44 + samples.size() * 2);
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto text = [&out](const char* s) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(s[i]));
    };
    const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
    text("RIFF");
    put32(36 + data_bytes);
    text("WAVE");
    text("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    text("data");
    put32(data_bytes);
    for (int16_t s : samples) put16(static_cast<uint16_t>(s));
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

}  // namespace intro

int export_voc(const std::string& file, const std::string& dir) {
    std::string bytes;
    if (!platform::read_whole_file(file, bytes)) {
        std::fprintf(stderr, "zmarlo-assets: cannot read %s\n", file.c_str());
        return 1;
    }
    if (bytes.size() < platform::voice_data_start || std::memcmp(bytes.data(), "Creative Voice File\x1A", 20) != 0) {
        std::fprintf(stderr, "zmarlo-assets: %s: not a Creative Voice file\n", file.c_str());
        return 1;
    }
    std::span<const uint8_t> image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    platform::voice_sound sound = platform::decode_voice(image);
    // Cut inside the first block there is nothing whole to trust: the file is damaged.
    if (sound.truncated && sound.whole_blocks == 0) {
        std::fprintf(stderr, "zmarlo-assets: %s: damaged, its data ends inside the first block\n", file.c_str());
        return 1;
    }
    if (sound.rate == 0) {
        std::fprintf(stderr, "zmarlo-assets: %s: no sound this player can decode\n", file.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string out = (std::filesystem::path(dir) / std::filesystem::path(file).stem()).string() + ".wav";
    if (!intro::write_wav(out, sound.rate, sound.samples)) {
        std::fprintf(stderr, "zmarlo-assets: cannot write %s\n", out.c_str());
        return 1;
    }
    // A last block running past the end, or stray bytes after the last block, end the sound there, as
    // common players read such files; the game plays the same.
    if (sound.truncated)
        std::fprintf(stderr, "zmarlo-assets: %s: warning: the data ends inside a block after the sound; %s has what comes before\n",
                     file.c_str(), out.c_str());
    return 0;
}
