// Shared by the fuzz targets: the headless platform with run-time error stops thrown as platform::Halted
// (as the tests have them), and the input laid down as a file the game's loaders open by name.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace zm_fuzz {

// A folder of our own, in memory where the machine has it, removed when the target ends.
// (Kept for the whole process, past the handler that removes it at exit.)
inline const std::string& folder() {
    static const std::string* const dir = [] {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(base) + "/zm_fuzz_XXXXXX";
        auto* made = new std::string(mkdtemp(tmpl.data()));
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder(), ec);
        });
        return made;
    }();
    return *dir;
}

// Once per process: the headless platform, stops as exceptions, names resolved in our folder.
inline void start() {
    static const bool started = [] {
        platform::init(platform::Backend::headless);
        platform::set_halt_throws(true);
        platform::set_console_echo(false);
        platform::set_data_dir(folder());
        return true;
    }();
    (void)started;
}

// Writes the input as `name` in our folder; the full path.
inline std::string as_file(const uint8_t* data, std::size_t size, const std::string& name) {
    const std::string path = folder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

// A whole page to draw into, as the active page, with guard bytes after it that nothing may touch (ASan
// guards the heap buffer itself; the bytes also catch writes within our own allocation).
struct Page {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(vgakern::page_size + 64, 0xA5);
    Page() { vgakern::SCN = bytes.data(); }
    ~Page() {
        for (std::size_t i = vgakern::page_size; i < bytes.size(); ++i)
            if (bytes[i] != 0xA5) std::abort();
        vgakern::SCN = nullptr;
    }
};

}  // namespace zm_fuzz
