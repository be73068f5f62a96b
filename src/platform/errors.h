// Run-time errors and warnings: what the game says when something is wrong.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Chain first, then one line on stderr naming the run-time error, exit N. With a file: the line names the
// file, the folder it was looked for in and what was wrong with it.
[[noreturn]] void runtime_error(int code);
[[noreturn]] void runtime_error(int code, std::string_view file);
[[noreturn]] void out_of_memory();               // runtime_error(203)
// The same stop with a line of the caller's own: chain first, then the line on stderr (and in a message box
// when the game has a window), exit N.
[[noreturn]] void stop_with(int exit_code, const std::string& line);
// What is wrong with a game file, as one phrase: "zmarlo.gmp not found in /home/me", "dash.pcx in /home/me
// is cut short". `code` is a DOS error number; `what_else`, when given, says it in the loader's own words.
std::string file_problem(std::string_view file, int code, std::string_view what_else = {});
// One line on stderr for a file the game goes on without: "zmarlo: warning: <problem>; going on without it"
// (or "with what was read"). Nothing for a missing folder: the map's stop follows and says so.
void warn_file(std::string_view file, int code, std::string_view what_else = {});
// The stop's line as a message box shows it: first what went wrong in plain words ("No game data found."), a
// blank line, then the rest in lines of at most `width` characters, each path on a line of its own, whole
// with any spaces in it (a path longer than a line broken after a slash or backslash), each clause after a "; "
// on a new line.
std::string box_text(std::string_view line, std::size_t width = 70);
void warn(std::string_view line);  // "zmarlo: warning: <line>"
int warnings_given();              // how many warnings so far (tests)

}  // namespace platform
