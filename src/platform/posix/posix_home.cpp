// The game's home on Linux (and in the browser): the program's folder from /proc, the player's folders after
// the XDG variables, the system's console font, and the POSIX signals.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/home.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Installed by catch_end_signals for every end signal; it only passes the signal number on to
// detail::note_end_signal.
void on_end_signal(int sig) { detail::note_end_signal(sig); }

// Relative paths in XDG variables are to be ignored, as an unset one.
bool absolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

// /proc/self/exe links to the running binary. On any error, such as no /proc, the result is empty,
// so callers must read empty as unknown.
std::string program_dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// XDG_CONFIG_HOME wins when it is absolute, then $HOME/.config. Empty when neither is absolute:
// with HOME=/home/p and XDG_CONFIG_HOME=cfg, the result is /home/p/.config.
std::string settings_home() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (absolute(config)) return config;
    if (absolute(home)) return (std::filesystem::path(home) / ".config").string();
    return {};
}

std::string pictures_home(std::string& why) {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    const char* home = std::getenv("HOME");
    if (absolute(pictures)) return pictures;
    if (absolute(home)) return (std::filesystem::path(home) / "Pictures").string();
    why = "neither XDG_PICTURES_DIR nor HOME is set";
    return {};
}

std::string console_font_file() { return "/usr/share/consolefonts/Lat15-VGA16.psf.gz"; }

std::FILE* open_regular(const std::string& path, std::string* why) {
    // Opening non-blocking keeps a FIFO with no writer from stalling the open. The flag is cleared
    // again before stdio reads.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return nullptr;
    }
    struct stat st{};
    // Only regular files pass; a folder gets its own message.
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
    // localtime_r writes into the caller's struct; if it fails, local stays all zero.
    localtime_r(&t, &local);
    return local;
}

// SA_RESTART resumes interrupted system calls. Catching SIGPIPE too means a write to a closed pipe
// reports an error instead of ending the process.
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

// SIGINT, SIGTERM and SIGHUP go back to their default actions, which end the process.
void detail::release_end_signals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

}  // namespace platform
