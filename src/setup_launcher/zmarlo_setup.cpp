// zmarlo-setup.exe: the setup screen from a double-click in Explorer. It starts zmarlo.exe from its own folder
// with --setup and nothing else, waits for it, and ends with its exit code. Names are wide all the way, so a
// folder with spaces or letters outside ASCII works as any other, started from whatever folder.
#include <windows.h>

#include <string>

namespace {

// This program's own path; empty when Windows cannot tell it.
std::wstring own_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

int say(const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), L"Zmarlo setup", MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring game = own_path();
    const std::size_t slash = game.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return say(L"Cannot tell which folder zmarlo-setup.exe is in.");
    game.resize(slash + 1);
    game += L"zmarlo.exe";
    // The program is named by its full path (no search along PATH or in the current folder); its quotes keep
    // the folder's spaces out of the arguments, and a Windows name holds no quote of its own.
    std::wstring command = L"\"" + game + L"\" --setup";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(game.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &process)) {
        const DWORD error = GetLastError();
        wchar_t* why = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&why), 0, nullptr);
        std::wstring text = L"Cannot start " + game + L"\n\n" + (why ? why : L"") +
                            L"\nzmarlo-setup.exe starts the game beside it: keep the two in one folder.";
        LocalFree(why);
        return say(text);
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
