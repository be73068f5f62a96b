// Ending: the exit chain, and the ways the game ends through it (halt, a closed window, a signal).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/os.h"
#include "platform/platform.h"

namespace platform {

namespace {

std::vector<std::function<void()>> exit_chain;
bool halt_throws = false;
bool quit_requested = false;
bool in_halt = false;
bool display_gone = false;
int failed_exit_code = 0;  // a run that would end with 0 ends with this instead
// The signal that asked the game to end (SIGINT, SIGTERM, SIGHUP, SIGPIPE), taken up at the next poll; 0 for
// none. A closed pipe or terminal ends the game as Ctrl-C does, so the trace and the demo are written whole.
volatile std::sig_atomic_t signal_received = 0;

}  // namespace

void detail::note_end_signal(int sig) {
    if (signal_received == 0) signal_received = sig;
}

void detail::reset_ending() { quit_requested = false; }

void detail::end_if_asked() {
    if (quit_requested && !in_halt) {
        quit_requested = false;
        halt(0);
    }
    // Ctrl-C or kill: the exit chain once, as for a closed window, then the shell's code for the signal.
    if (const int sig = signal_received; sig != 0 && !in_halt) {
        signal_received = 0;
        halt(128 + sig);
    }
}

void add_exit_handler(std::function<void()> handler) { exit_chain.push_back(std::move(handler)); }

void run_exit_chain() {
    // Newest first; a handler is taken off the chain before it runs, so an error inside one goes on
    // with the rest instead of running it again.
    while (!exit_chain.empty()) {
        auto handler = std::move(exit_chain.back());
        exit_chain.pop_back();
        if (handler) handler();
    }
}

void set_halt_throws(bool throws) { halt_throws = throws; }

void fail_at_exit(int exit_code) {
    if (failed_exit_code == 0) failed_exit_code = exit_code;
}

void halt(int exit_code) { detail::stop(exit_code, {}); }

void detail::stop(int code, const std::string& line) {
    in_halt = true;
    run_exit_chain();
    in_halt = false;
    if (code == 0) code = failed_exit_code;
    failed_exit_code = 0;
    System* backend = detail::backend();
    const bool box = !line.empty() && backend && !backend->headless() && !display_gone;
    if (halt_throws) {
        if (box) backend->show_error(line);
        throw Halted{code, line};
    }
    std::fflush(stdout);
    if (!line.empty()) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    if (box) {
        // The chain has run: while the box waits, Ctrl-C or kill end the process at once.
        detail::release_end_signals();
        backend->show_error(line);
    }
    shutdown();
    // With the display gone, nothing may run that could still reach it (a library's own exit handlers).
    if (display_gone) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    std::exit(code);
}

void display_lost(std::string_view why) {
    display_gone = true;
    detail::stop(lost_display_exit, "zmarlo: lost the display: " + std::string(why));
}

void request_quit() { quit_requested = true; }

}  // namespace platform
