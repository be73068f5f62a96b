// Files as the game's loaders expect them: a byte stream with a size, a position and the DOS error numbers.
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os.h"
#include "platform/platform.h"
#include "platform/utf8_path.h"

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

}  // namespace

bool read_whole_file(const std::string& path, std::string& out) {
    return read_all(path, out, out.max_size(), nullptr);
}

bool read_text_file(const std::string& path, std::string& out, std::size_t most, std::string& why) {
    return read_all(path, out, most, &why);
}

bool read_text_stream(const std::string& path, std::string& out, std::size_t most, std::string& why) {
    bool regular = false;
    if (read_pipe(path, out, most, why, regular)) return true;
    return regular && read_all(path, out, most, &why);
}

bool replace_file(const std::string& path, std::string_view bytes, std::string& why) {
    namespace fs = std::filesystem;
    const auto failed = [&](const std::string& reason) {
        why = "cannot write " + path + ": " + reason;
        return false;
    };
    std::error_code ec;
    fs::path target = fs_path(path);
    // Through a link, or a chain of them, to the file it names; a loop ends as the system would end it.
    for (int hops = 0; fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
        if (hops == 40) return failed(std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return failed(ec.message());
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    const fs::file_status old = fs::status(target, ec);
    fs::path fresh = target;
    fresh += ".new";
    std::FILE* f = std::fopen(utf8_name(fresh).c_str(), "wb");
    if (!f) return failed(std::strerror(errno));
    // The file's mode before a byte is in it: a file kept from other eyes stays so.
    if (fs::is_regular_file(old)) fs::permissions(fresh, old.permissions(), fs::perm_options::replace, ec);
    // A short write is a failure even when the system gives no number for it.
    errno = 0;
    int error = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) error = errno ? errno : EIO;
    if (std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
    if (!error) {
        fs::rename(fresh, target, ec);
        if (!ec) return true;
    }
    const std::string reason = error ? std::strerror(error) : ec.message();
    fs::remove(fresh, ec);
    return failed(reason);
}

bool file_crc32(const std::string& path, uint32_t& crc) {
    std::string bytes;
    if (!read_whole_file(path, bytes)) return false;
    crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    return true;
}

}  // namespace platform
