// The game's home on Windows: the data and the console font beside the program, the settings under the
// roaming application data (%APPDATA%), the screenshots under the player's Pictures folder.
//
// Every name is UTF-8: the program's manifest makes that the code page of the C library and of Windows' own
// narrow calls, so a folder with letters outside ASCII opens as any other.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/os.h"

namespace platform {

namespace {

std::string utf8(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::string known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string out;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path) == S_OK) out = utf8(path);
    CoTaskMemFree(path);
    return out;
}

}  // namespace

std::string program_dir() {
    // A long path is cut at MAX_PATH by the old call: grow the buffer until it fits.
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n == 0) return {};
        if (n < exe.size()) {
            exe.resize(n);
            break;
        }
        if (exe.size() >= 32768) return {};
        exe.resize(exe.size() * 2);
    }
    const std::size_t slash = exe.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    exe.resize(slash);
    return utf8(exe.c_str());
}

std::string settings_home() {
    std::string folder = known_folder(FOLDERID_RoamingAppData);
    if (folder.empty()) {
        const char* appdata = std::getenv("APPDATA");
        if (appdata && *appdata) folder = appdata;
    }
    return folder;
}

// The player's mods go with their settings, under %APPDATA%.
std::string data_home() { return settings_home(); }

std::string mods_beside_program() {
    const std::string folder = program_dir();
    return folder.empty() ? folder : folder + "\\mods";
}

// Notepad of old showed a file of LF ends as one line.
std::string_view text_line_end() { return "\r\n"; }

std::string no_settings_home() { return "Windows names no application data folder and APPDATA is not set"; }

std::string pictures_home(std::string& why) {
    std::string folder = known_folder(FOLDERID_Pictures);
    if (folder.empty()) why = "Windows names no Pictures folder for this user";
    return folder;
}

// The zip's README beside the program is the manual here; the game's files are in data\ beside it.
std::string manual_name() { return "README.txt"; }

std::string usual_data_folder() { return "the folder data beside zmarlo.exe"; }

std::string console_font_file() { return program_dir() + "\\Lat15-VGA16.psf.gz"; }

std::FILE* open_regular(const std::string& path, std::string* why) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (why) *why = std::strerror(errno);
        return nullptr;
    }
    // A device (CON, NUL, a serial port) opens like a file here: it is none.
    struct _stat64 st{};
    if (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        if (why) *why = (st.st_mode & _S_IFMT) == _S_IFDIR ? "it is a folder" : "it is not a regular file";
        std::fclose(f);
        return nullptr;
    }
    return f;
}

std::tm local_time(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

bool read_pipe(const std::string& path, std::string& out, std::size_t most, std::string& why, bool& regular) {
    regular = false;
    out.clear();
    if (path != "-") {
        // Scripts and demos come from files here; the shell has no pipes that look like paths.
        struct _stat64 st{};
        if (_stat64(path.c_str(), &st) != 0) {
            why = std::strerror(errno);
            return false;
        }
        regular = (st.st_mode & _S_IFMT) == _S_IFREG;
        if (!regular) why = (st.st_mode & _S_IFMT) == _S_IFDIR ? "it is a folder" : "it is neither a regular file nor a pipe";
        return false;
    }
    _setmode(_fileno(stdin), _O_BINARY);
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        if (out.size() + n > most) {
            why = "it is larger than " + std::to_string(most) + " bytes";
            return false;
        }
        out.append(buffer, n);
    }
    if (std::ferror(stdin)) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace platform
