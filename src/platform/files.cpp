// Files as the game's loaders expect them: a byte stream with a size, a position and the DOS error numbers.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

std::FILE* as_file(void* handle) { return static_cast<std::FILE*>(handle); }

bool parent_exists(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return true;
    struct stat st{};
    return ::stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

File::~File() { close(); }

int File::open(std::string_view name) {
    close();
    std::string path = data_path(name);
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == EACCES) return dos::access_denied;
        return parent_exists(path) ? dos::file_not_found : dos::path_not_found;
    }
    // A folder, a FIFO or a device is no game file: a FIFO would block the game for good.
    if (!S_ISREG(st.st_mode)) return dos::access_denied;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return errno == ENOENT ? dos::file_not_found : dos::access_denied;
    handle_ = f;
    size_ = static_cast<int64_t>(st.st_size);
    return 0;
}

void File::close() {
    if (handle_) std::fclose(as_file(handle_));
    handle_ = nullptr;
    size_ = 0;
}

int File::read(void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    if (!handle_) return dos::file_not_open;
    if (count == 0) return 0;
    got = std::fread(buffer, 1, count, as_file(handle_));
    return 0;
}

int File::read_exact(void* buffer, std::size_t count) {
    std::size_t got = 0;
    int code = read(buffer, count, got);
    if (code != 0) return code;
    return got == count ? 0 : dos::disk_read_error;
}

int64_t File::size() const { return handle_ ? size_ : 0; }

int64_t File::position() const {
    if (!handle_) return 0;
    long at = std::ftell(as_file(handle_));
    return at < 0 ? 0 : at;
}

int File::seek(int64_t offset) {
    if (!handle_) return dos::file_not_open;
    if (offset < 0) return dos::disk_read_error;
    return std::fseek(as_file(handle_), static_cast<long>(offset), SEEK_SET) == 0 ? 0 : dos::disk_read_error;
}

bool File::eof() const { return !handle_ || position() >= size_; }

namespace {

// Opens path for reading when it is a regular file: a FIFO or a device would block or never end.
std::FILE* open_regular(const std::string& path, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return nullptr;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why) *why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        if (why) *why = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

bool read_all(const std::string& path, std::string& out, std::size_t most, std::string* why) {
    std::FILE* f = open_regular(path, why);
    if (!f) return false;
    out.clear();
    const auto too_large = [&] {
        if (why) *why = "it is larger than " + std::to_string(most) + " bytes";
        return false;
    };
    // The size first: a file over the cap is refused before a byte of it is read.
    struct stat st{};
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0) {
        if (static_cast<uint64_t>(st.st_size) > most) {
            std::fclose(f);
            return too_large();
        }
        out.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (out.size() + n > most) {
            ok = too_large();
            break;
        }
        out.append(buffer, n);
    }
    if (ok && std::ferror(f)) {
        if (why) *why = std::strerror(errno);
        ok = false;
    }
    std::fclose(f);
    return ok;
}

// What a pipe, a socket or standard input gives until its writer closes it, up to `most` bytes. A signal that
// reaches a handler ends the wait (poll is never restarted), so Ctrl-C or kill cannot leave it hanging.
bool read_stream(int fd, std::string& out, std::size_t most, std::string& why) {
    out.clear();
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) {
            why = errno == EINTR ? "interrupted by a signal" : std::strerror(errno);
            return false;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
            why = errno == EINTR ? "interrupted by a signal" : std::strerror(errno);
            return false;
        }
        if (out.size() + static_cast<std::size_t>(n) > most) {
            why = "it is larger than " + std::to_string(most) + " bytes";
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

bool read_whole_file(const std::string& path, std::string& out) {
    return read_all(path, out, out.max_size(), nullptr);
}

bool read_text_file(const std::string& path, std::string& out, std::size_t most, std::string& why) {
    return read_all(path, out, most, &why);
}

bool read_text_stream(const std::string& path, std::string& out, std::size_t most, std::string& why) {
    if (path == "-") {
        // A file given with '<' is as large as it says: over the cap, nothing of it is read.
        struct stat st{};
        if (::fstat(0, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<uint64_t>(st.st_size) > most + static_cast<uint64_t>(std::max<off_t>(::lseek(0, 0, SEEK_CUR), 0))) {
            why = "it is larger than " + std::to_string(most) + " bytes";
            return false;
        }
        return read_stream(0, out, most, why);
    }
    // Not blocking on the open: a FIFO without a writer yet is waited for in poll, where a signal ends it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        ::close(fd);
        if (S_ISREG(st.st_mode)) return read_all(path, out, most, &why);
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is neither a regular file nor a pipe";
        return false;
    }
    const bool ok = read_stream(fd, out, most, why);
    ::close(fd);
    return ok;
}

bool file_crc32(const std::string& path, uint32_t& crc) {
    std::string bytes;
    if (!read_whole_file(path, bytes)) return false;
    crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    return true;
}

}  // namespace platform
