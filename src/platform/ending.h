// Ending: the exit chain, the ways the game ends (Escape, a closed window, a signal).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The exit chain: handlers run newest first, at most once.
void add_exit_handler(std::function<void()> handler);
[[noreturn]] void halt(int exit_code);          // runs the chain, then ends the process
// Something the run was asked to write could not be written: the run goes on, and ends with this code where it
// would have ended with 0 (the first such code counts).
void fail_at_exit(int exit_code);
void request_quit();   // the window was closed: end through the chain with exit code 0 at the next poll
// For tests: run the chain without ending the process, and make halt/runtime_error throw instead.
struct Halted {
    int exit_code;
    std::string message;  // the line the stop would have written; empty for a plain halt
};
void set_halt_throws(bool throws);
void run_exit_chain();

// The display went away under the game: the chain (the display is not touched again), then
// "zmarlo: lost the display: <why>" on stderr, exit code lost_display_exit. Safe from inside the display
// library's own error handling: the process ends without returning to it.
constexpr int lost_display_exit = 1;
[[noreturn]] void display_lost(std::string_view why);

namespace detail {
// Takes up a closed window or an end signal at a poll: ends through the chain.
void end_if_asked();
void reset_ending();
void catch_end_signals();  // in the home's own file (os.h)
// An end signal arrived (its number; the home's counterpart of one): safe from a signal handler.
void note_end_signal(int sig);
// Runs the chain once and ends: the line, when not empty, goes to stderr after the chain, and through the
// backend's show_error when there is a window.
[[noreturn]] void stop(int code, const std::string& line);
}  // namespace detail

}  // namespace platform
