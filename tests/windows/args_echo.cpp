// Stands in for zmarlo.exe beside zmarlo-setup.exe in the tests: writes the program's own path and each argument
// as Windows splits its command line, one a line in UTF-8, to args.txt in the current folder, and ends with 7.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t self[32768];
    const DWORD n = GetModuleFileNameW(nullptr, self, 32768);
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::FILE* f = _wfopen(L"args.txt", L"wb");
    if (!f || !args || n == 0) return 1;
    std::fprintf(f, "program %s\n", utf8(self).c_str());
    for (int i = 1; i < count; ++i) std::fprintf(f, "arg %s\n", utf8(args[i]).c_str());
    std::fclose(f);
    return 7;
}
