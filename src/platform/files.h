// Files as the game's loaders read them, with the DOS error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Files, with the DOS error numbers.
namespace dos {
constexpr int file_not_found = 2;
constexpr int path_not_found = 3;
constexpr int access_denied = 5;
constexpr int disk_read_error = 100;  // read past the end of the file
constexpr int file_not_open = 103;
}  // namespace dos

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int open(std::string_view name);                  // 0 or a DOS error number
    void close();
    bool is_open() const { return handle_ != nullptr; }
    // Reads up to count bytes; got is the count actually read. Returns 0, or 103 when not open.
    int read(void* buffer, std::size_t count, std::size_t& got);
    // Reads exactly count bytes: 0, 100 when the file ends first, 103 when not open.
    int read_exact(void* buffer, std::size_t count);
    int64_t size() const;
    int64_t position() const;
    int seek(int64_t offset);
    bool eof() const;

private:
    void* handle_ = nullptr;  // FILE*
    int64_t size_ = 0;
};

// Whole-file helper for the asset tool and tests: false when it cannot be read or is not a regular file.
bool read_whole_file(const std::string& path, std::string& out);
// A text file from outside (a script, a demo, the settings): a regular file of at most `most` bytes; false with
// the reason ("No such file or directory", "it is not a regular file", "it is larger than N bytes").
bool read_text_file(const std::string& path, std::string& out, std::size_t most, std::string& why);
// A script or a demo: as read_text_file, or what a pipe (a FIFO, `<(...)`) or standard input ("-") gives until
// it ends, with the same cap; "it is neither a regular file nor a pipe" for a device.
bool read_text_stream(const std::string& path, std::string& out, std::size_t most, std::string& why);
// Writes a whole file in one step: the bytes go to a file beside it, which then takes its place, so a failed
// write leaves the old file whole. A symbolic link is written through (the file it names gets the bytes, the
// link stays) and the file keeps its mode. False with why: path and the system's reason ("cannot write
// PATH: No space left on device").
bool replace_file(const std::string& path, std::string_view bytes, std::string& why);
// CRC-32 (as zlib and PNG count it) of a file's bytes; false when it cannot be read.
bool file_crc32(const std::string& path, uint32_t& crc);

}  // namespace platform
