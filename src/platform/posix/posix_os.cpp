// The game's home on Linux (and in the browser): the program's folder from /proc, the player's folders after
// the XDG variables, the system's console font, and the POSIX signals.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/os.h"
#include "platform/platform.h"

namespace platform {

namespace {

void on_end_signal(int sig) { detail::note_end_signal(sig); }

// Relative paths in XDG variables are to be ignored, as an unset one.
bool absolute(const char* path) { return path && path[0] == '/'; }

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

std::string program_dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string settings_home() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (absolute(config)) return config;
    if (absolute(home)) return (std::filesystem::path(home) / ".config").string();
    return {};
}

std::string data_home() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (absolute(data)) return data;
    if (absolute(home)) return (std::filesystem::path(home) / ".local" / "share").string();
    return {};
}

// An installed game's mods are in its data folder; a build's beside its data too.
std::string mods_beside_program() { return {}; }

std::string_view text_line_end() { return "\n"; }

std::string no_settings_home() { return "neither XDG_CONFIG_HOME nor HOME names an absolute folder"; }

std::string pictures_home(std::string& why) {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    const char* home = std::getenv("HOME");
    if (absolute(pictures)) return pictures;
    if (absolute(home)) return (std::filesystem::path(home) / "Pictures").string();
    why = "neither XDG_PICTURES_DIR nor HOME is set";
    return {};
}

std::string manual_name() { return "man zmarlo"; }

std::string usual_data_folder() { return "the installed data folder"; }

std::string console_font_file() { return "/usr/share/consolefonts/Lat15-VGA16.psf.gz"; }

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

std::tm local_time(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

bool read_pipe(const std::string& path, std::string& out, std::size_t most, std::string& why, bool& regular) {
    regular = false;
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
        regular = S_ISREG(st.st_mode);
        if (!regular) why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is neither a regular file nor a pipe";
        return false;
    }
    const bool ok = read_stream(fd, out, most, why);
    ::close(fd);
    return ok;
}

void detail::catch_end_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGPIPE, &sa, nullptr);
}

void detail::release_end_signals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

}  // namespace platform
