// The operating system under the game: its folders, files, pipes, clock and signals. POSIX (Linux, and the
// browser, whose runtime gives the same calls) in posix/posix_os.cpp, Windows in windows/windows_os.cpp; the
// build links one of the two.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace platform {

// The folder holding the running program; empty when it cannot be told.
std::string program_dir();
// The folder the player's settings go under (a folder zmarlo/ inside it); empty when there is none.
std::string settings_home();
// Why there is none, as a message says it.
std::string no_settings_home();
// The folder the player's own game data goes under (a folder zmarlo/ inside it: their mods); empty when
// there is none.
std::string data_home();
// The mods folder beside the program, on a home whose game lives in one folder it was unpacked to (Windows);
// empty elsewhere.
std::string mods_beside_program();
// The folder the screenshots go under (a folder zmarlo/ inside it); empty, with the reason, when there is none.
std::string pictures_home(std::string& why);
// Where a player reads the whole manual on this home, as --help names it ("man zmarlo").
std::string manual_name();
// The data folder the game looks in when the current folder has no game files, as --help names it.
std::string usual_data_folder();
// The line end of a text file the game writes new (the settings): what the home's own editors expect.
std::string_view text_line_end();
// The console font the text screens are drawn with.
std::string console_font_file();
// Opens path for reading when it is a regular file: a FIFO or a device would block or never end.
std::FILE* open_regular(const std::string& path, std::string* why);
std::tm local_time(std::time_t t);
// Reads a pipe, a socket or standard input ("-") to its end, at most `most` bytes; a signal ends the wait.
// False with the reason when it cannot, and `regular` set when path names a regular file (read it as one).
bool read_pipe(const std::string& path, std::string& out, std::size_t most, std::string& why, bool& regular);

namespace detail {
// Also here: catch_end_signals (ending.h), which hands Ctrl-C and the ends the host asks for to
// note_end_signal. After the chain has run, they end the process at once:
void release_end_signals();
}  // namespace detail

}  // namespace platform
