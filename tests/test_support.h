// Small helpers the module tests share.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zm_test {

// A temporary folder for the fixtures of one test, removed with everything in it afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zm_test_XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const auto file = path / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
};

// A Creative Voice file image: the 26-byte header, one block of 8-bit sound at the rate time constant `tc`
// gives (156: 10000 Hz) holding `samples` bytes of `level`, and the terminator.
inline std::vector<uint8_t> voice_file(std::size_t samples, uint8_t level = 200, uint8_t tc = 156) {
    const char* id = "Creative Voice File\x1A";
    std::vector<uint8_t> b(id, id + 20);
    for (uint8_t v : {26, 0, 0x0A, 0x01, 0x29, 0x11}) b.push_back(v);
    const std::size_t length = samples + 2;
    b.push_back(1);
    for (int i = 0; i < 3; ++i) b.push_back(static_cast<uint8_t>(length >> (8 * i)));
    b.push_back(tc);
    b.push_back(0);
    b.insert(b.end(), samples, level);
    b.push_back(0);
    return b;
}

}  // namespace zm_test
