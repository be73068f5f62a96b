// The console on Windows. The program is a windowed one (no console opens when it is double-clicked); started
// from cmd or PowerShell it writes into that console. Ctrl-C, Ctrl-Break and a closed console end the game
// through its exit chain, with the codes of the signals Linux gives for them (Ctrl-C 130, a closed terminal 129).
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <csignal>
#include <cstdio>

#include "platform/os.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Linux's numbers for the ends that have one here.
constexpr int hang_up = 1;  // the console closed, as a terminal hanging up
constexpr int terminate = 15;  // the user logs off or the machine shuts down

volatile LONG released = 0;

BOOL WINAPI on_console_event(DWORD event) {
    if (released) return FALSE;  // the default: the process ends at once
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            detail::note_end_signal(SIGINT);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Windows ends the process once this returns: wait here while the game's own thread runs the chain
            // and exits (Windows allows a few seconds).
            detail::note_end_signal(event == CTRL_CLOSE_EVENT ? hang_up : terminate);
            Sleep(10000);
            return TRUE;
        default:
            return FALSE;
    }
}

bool has_handle(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// A windowed program starts with no file behind standard output and error (their file number is -2, and
// freopen refuses such a stream): the console's output is opened as a file of its own, put at the stream's
// number, and the stream is given that number back. printf, std::cout and std::cerr then reach the console.
void write_to_console(std::FILE* stream, int number, DWORD which) {
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return;
    int file = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_WRONLY | _O_BINARY);
    if (file < 0) {
        CloseHandle(console);
        return;
    }
    if (file != number && _dup2(file, number) == 0) {
        _close(file);
        file = number;
    }
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(file)));
    std::fflush(stream);
    stream->_file = file;
    stream->_flag |= _IOWRT;
    std::setvbuf(stream, nullptr, _IONBF, 0);  // the C library here has no line buffering: a line shows at once
}

// Before main: the traces, demos and text are written as on Linux (no carriage returns added), and a program
// started from a console without redirection writes into that console.
bool prepare_console() {
    _fmode = _O_BINARY;
    const bool out = has_handle(STD_OUTPUT_HANDLE), err = has_handle(STD_ERROR_HANDLE);
    if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out) write_to_console(stdout, 1, STD_OUTPUT_HANDLE);
        if (!err) write_to_console(stderr, 2, STD_ERROR_HANDLE);
    }
    for (std::FILE* stream : {stdin, stdout, stderr})
        if (_fileno(stream) >= 0) _setmode(_fileno(stream), _O_BINARY);
    return true;
}

[[maybe_unused]] const bool console_prepared = prepare_console();

}  // namespace

void detail::catch_end_signals() { SetConsoleCtrlHandler(on_console_event, TRUE); }

void detail::release_end_signals() { InterlockedExchange(&released, 1); }

}  // namespace platform
