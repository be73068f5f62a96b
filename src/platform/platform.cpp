// The common half of the platform layer: page 1, the DAC, the video mode, retrace and pacing, the text
// console, the keyboard byte queue, the clock, idle, the exit chain and run-time errors. The backend only
// shows what is here and turns host events into key bytes.
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"
#include "platform/png.h"

namespace platform {

namespace {

// Never destroyed: at exit, only shutdown() closes the window, never a static destructor.
std::unique_ptr<System>& backend = *new std::unique_ptr<System>;
std::array<uint8_t, page_bytes> page1{};
std::array<uint8_t, 3 * dac_entries> dac_rgb{};
uint8_t mode_byte = mode_text;

// Time. The SDL backend runs on the real clock; the headless one on a virtual clock that only moves when
// the game waits, so scripted runs are the same on every machine and never sleep.
using Clock = std::chrono::steady_clock;
Clock::time_point start_time = Clock::now();
uint64_t virtual_us = 0;
constexpr uint64_t retrace_period_us = 1000000 / 70;
int fps = 35;
uint64_t next_slot_us = 0;

uint64_t now_us() {
    if (!backend || backend->headless()) return virtual_us;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_time).count());
}

void sleep_until_us(uint64_t when) {
    if (!backend || backend->headless()) {
        virtual_us = std::max(virtual_us, when);
        voice_clock_advanced(virtual_us);
        return;
    }
    // Sleep in short steps so the window stays responsive during long waits.
    for (;;) {
        uint64_t now = now_us();
        if (now >= when) return;
        uint64_t step = std::min<uint64_t>(when - now, 2000);
        std::this_thread::sleep_for(std::chrono::microseconds(step));
        backend->pump_events();
    }
}

// Text console.
constexpr int console_columns = 80;
constexpr int console_rows = 25;
constexpr uint16_t blank_cell = 0x0720;  // space, light grey on black
std::array<uint16_t, console_columns * console_rows> cells;
int cursor_x = 0, cursor_y = 0;
bool echo = true;

// Keyboard.
KeyDecoder decoder = nullptr;
std::deque<uint8_t> key_bytes;
bool keys_held = false;
std::function<void(uint8_t)> key_observer;
std::function<void(int, const GamePortStick&)> port_observer;
std::array<bool, 256> down_plain{}, down_extended{};

// Ending.
std::vector<std::function<void()>> exit_chain;
bool halt_throws = false;
bool quit_requested = false;
bool in_halt = false;
bool display_gone = false;
std::function<bool()> input_pending;
// The signal that asked the game to end (SIGINT, SIGTERM), taken up at the next poll; 0 for none.
volatile std::sig_atomic_t signal_received = 0;

void on_end_signal(int sig) {
    if (signal_received == 0) signal_received = sig;
}

void catch_end_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

std::string data_dir;

std::array<std::optional<GamePortStick>, 3> scripted_sticks;  // [1..2]
std::function<void()> poll_hook;

void show() {
    if (!backend) return;
    if (mode_byte == mode_13h)
        backend->show_graphics(page1.data(), dac_rgb.data());
    else
        backend->show_text(cells.data(), cursor_x, cursor_y);
}

void console_scroll() {
    std::memmove(cells.data(), cells.data() + console_columns,
                 sizeof(uint16_t) * console_columns * (console_rows - 1));
    std::fill(cells.end() - console_columns, cells.end(), blank_cell);
    cursor_y = console_rows - 1;
}

void on_new_failure() { out_of_memory(); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------
bool init(Backend kind, const WindowSettings& window) {
    return init(kind == Backend::sdl ? make_sdl_system(window) : make_headless_system());
}

bool init(std::unique_ptr<System> system) {
    voice_shutdown();
    backend = std::move(system);
    if (!backend) return false;
    std::set_new_handler(on_new_failure);
    catch_end_signals();
    page1.fill(0);
    dac_rgb.fill(0);
    mode_byte = mode_text;
    cells.fill(blank_cell);
    cursor_x = cursor_y = 0;
    virtual_us = 0;
    next_slot_us = 0;
    start_time = Clock::now();
    quit_requested = false;
    key_bytes.clear();
    keys_held = false;
    down_plain.fill(false);
    down_extended.fill(false);
    return true;
}

void shutdown() {
    voice_shutdown();
    backend.reset();
}

uint64_t clock_us() { return now_us(); }

System& sys() { return *backend; }
bool is_headless() { return !backend || backend->headless(); }

// ---------------------------------------------------------------------------------------------------------
uint8_t* screen() { return page1.data(); }

void set_dac(const uint8_t* rgb6, int first, int count) {
    if (first < 0 || count <= 0 || first >= dac_entries) return;
    count = std::min(count, dac_entries - first);
    for (int i = 0; i < 3 * count; ++i) dac_rgb[3 * first + i] = rgb6[i] & 63;
}

void set_dac_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    dac_rgb[3 * index + 0] = red & 63;
    dac_rgb[3 * index + 1] = green & 63;
    dac_rgb[3 * index + 2] = blue & 63;
}

const uint8_t* dac() { return dac_rgb.data(); }

uint8_t video_mode() { return mode_byte; }

void set_video_mode(uint8_t mode) {
    uint8_t number = mode & static_cast<uint8_t>(~mode_keep_memory);
    if (number == mode_13h && !(mode & mode_keep_memory)) page1.fill(0);
    if (number != mode_13h) {
        // Back in text mode the console shows what was written before graphics began.
        number = mode_text;
    }
    mode_byte = number;
    show();
}

void wait_retrace() {
    uint64_t now = now_us();
    uint64_t next = (now / retrace_period_us + 1) * retrace_period_us;
    sleep_until_us(next);
    show();
    poll();
}

void present() {
    show();
    if (fps > 0) {
        uint64_t period = 1000000 / static_cast<uint64_t>(fps);
        uint64_t now = now_us();
        if (next_slot_us + period < now) next_slot_us = now;  // fell behind: do not rush to catch up
        next_slot_us += period;
        sleep_until_us(next_slot_us);
    }
    poll();
}

void set_frame_rate(int frames_per_second) { fps = std::max(0, frames_per_second); }
int frame_rate() { return fps; }

bool save_screenshot(const std::string& path) {
    std::vector<uint8_t> rgba(4 * page_bytes);
    indexed_to_rgba(page1.data(), page_bytes, dac_rgb.data(), rgba.data());
    return write_png(path, screen_width, screen_height, rgba.data());
}

std::string take_screenshot() {
    namespace fs = std::filesystem;
    if (mode_byte != mode_13h) return {};  // the text screens are not pictures
    // Relative paths in XDG variables are to be ignored, as an unset one.
    fs::path folder;
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    const char* home = std::getenv("HOME");
    if (pictures && pictures[0] == '/') {
        folder = pictures;
    } else if (home && home[0] == '/') {
        folder = fs::path(home) / "Pictures";
    } else {
        std::fprintf(stderr, "zmarlo: no folder for screenshots (neither XDG_PICTURES_DIR nor HOME is set)\n");
        return {};
    }
    folder /= "zmarlo";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "zmarlo: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
        return {};
    }
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "zmarlo-%Y%m%d-%H%M%S", &local);
    // Several in one second get -2, -3, ...
    fs::path file = folder / (std::string(stamp) + ".png");
    for (int n = 2; fs::exists(file, ec) && n < 1000; ++n)
        file = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    if (fs::exists(file, ec) || !save_screenshot(file.string())) {
        std::fprintf(stderr, "zmarlo: cannot write %s\n", file.c_str());
        return {};
    }
    std::printf("Screenshot saved to %s\n", file.c_str());
    std::fflush(stdout);
    return file.string();
}

// ---------------------------------------------------------------------------------------------------------
void console_clear() {
    cells.fill(blank_cell);
    cursor_x = cursor_y = 0;
    if (mode_byte != mode_13h) show();
}

void console_write(std::string_view text) {
    for (char c : text) {
        if (c == '\n') {
            cursor_x = 0;
            if (++cursor_y >= console_rows) console_scroll();
        } else if (c == '\r') {
            cursor_x = 0;
        } else {
            cells[cursor_y * console_columns + cursor_x] = static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(c));
            if (++cursor_x >= console_columns) {
                cursor_x = 0;
                if (++cursor_y >= console_rows) console_scroll();
            }
        }
    }
    if (echo) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    if (mode_byte != mode_13h) show();
}

void console_writeln(std::string_view text) {
    std::string line(text);
    line += '\n';
    console_write(line);  // one redraw for the line and its end
}

const uint16_t* console_cells() { return cells.data(); }
void set_console_echo(bool on) { echo = on; }

// ---------------------------------------------------------------------------------------------------------
void install_key_decoder(KeyDecoder d) { decoder = d; }
void remove_key_decoder() { decoder = nullptr; }

void feed_key_byte(uint8_t byte) { key_bytes.push_back(byte); }

namespace {

// Takes the oldest queued byte to the observer and the decoder; returns it.
uint8_t hand_on_next_key_byte() {
    const uint8_t b = key_bytes.front();
    key_bytes.pop_front();
    if (key_observer) key_observer(b);
    if (decoder) decoder(b);
    return b;
}

}  // namespace

void deliver_key_bytes() {
    while (!key_bytes.empty()) hand_on_next_key_byte();
}

void hold_key_bytes(bool held) { keys_held = held; }
void discard_key_bytes() { key_bytes.clear(); }
void set_key_observer(std::function<void(uint8_t)> observer) { key_observer = std::move(observer); }

void deliver_key_bytes_of_a_poll() {
    while (!key_bytes.empty()) {
        const uint8_t b = hand_on_next_key_byte();
        if (b != 0xE0 && !(b & 0x80) &&
            std::find(key_bytes.begin(), key_bytes.end(), static_cast<uint8_t>(b | 0x80)) != key_bytes.end())
            break;
    }
}

void set_game_port_observer(std::function<void(int, const GamePortStick&)> observer) {
    port_observer = std::move(observer);
}

void host_key_down(uint8_t make, bool extended) {
    make &= 0x7F;
    (extended ? down_extended : down_plain)[make] = true;
    if (extended) feed_key_byte(0xE0);
    feed_key_byte(make);  // a repeat of a held key is another make code, as the keyboard sends it
}

void host_key_up(uint8_t make, bool extended) {
    make &= 0x7F;
    auto& down = extended ? down_extended : down_plain;
    if (!down[make]) return;
    down[make] = false;
    if (extended) feed_key_byte(0xE0);
    feed_key_byte(static_cast<uint8_t>(make | 0x80));
}

void release_all_keys() {
    for (int k = 0; k < 128; ++k) {
        if (down_plain[k]) host_key_up(static_cast<uint8_t>(k), false);
        if (down_extended[k]) host_key_up(static_cast<uint8_t>(k), true);
    }
}

namespace {

struct NamedKey {
    std::string_view name;
    uint8_t make;
    bool extended;
};
// Every key the game reads, by its script name; grey keys come with the 0E0h prefix.
constexpr NamedKey named_keys[] = {
    {"esc", 0x01, false},     {"enter", 0x1C, false},    {"space", 0x39, false},   {"backspace", 0x0E, false},
    {"minus", 0x0C, false},   {"plus", 0x0D, false},     {"lshift", 0x2A, false},  {"rshift", 0x36, false},
    {"up", 0x48, true},       {"down", 0x50, true},      {"left", 0x4B, true},     {"right", 0x4D, true},
    {"home", 0x47, true},     {"end", 0x4F, true},       {"pageup", 0x49, true},   {"pagedown", 0x51, true},
    {"insert", 0x52, true},   {"delete", 0x53, true},    {"kpenter", 0x1C, true},  {"kpslash", 0x35, true},
    {"kp0", 0x52, false},     {"kp1", 0x4F, false},      {"kp2", 0x50, false},     {"kp3", 0x51, false},
    {"kp4", 0x4B, false},     {"kp5", 0x4C, false},      {"kp6", 0x4D, false},     {"kp7", 0x47, false},
    {"kp8", 0x48, false},     {"kp9", 0x49, false},      {"kpdot", 0x53, false},   {"kpminus", 0x4A, false},
    {"kpplus", 0x4E, false},  {"kpstar", 0x37, false},   {"f10", 0x44, false},
};

}  // namespace

std::string key_names() {
    std::string list;
    for (const auto& k : named_keys) {
        if (k.name.starts_with("kp") && k.name.size() == 3 && k.name[2] != '0') continue;  // kp0 stands for kp0-kp9
        if (k.name == "f10") continue;
        list += std::string(k.name == "kp0" ? "kp0-kp9" : k.name) + " ";
    }
    return list + "a-z 0-9 f1-f10";
}

KeyCode key_by_name(std::string_view name) {
    const auto& table = named_keys;
    for (const auto& k : table)
        if (k.name == name) return {k.make, k.extended};
    if (name.size() == 1) {
        static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm", "1234567890"};
        static constexpr uint8_t row_start[] = {0x10, 0x1E, 0x2C, 0x02};
        for (int r = 0; r < 4; ++r) {
            auto at = rows[r].find(name[0]);
            if (at != std::string_view::npos) return {static_cast<uint8_t>(row_start[r] + at), false};
        }
    }
    if (name.size() == 2 && name[0] == 'f' && name[1] >= '1' && name[1] <= '9')
        return {static_cast<uint8_t>(0x3B + (name[1] - '1')), false};
    return {};
}

// ---------------------------------------------------------------------------------------------------------
uint32_t bios_ticks() {
    if (is_headless()) return static_cast<uint32_t>(virtual_us * 182 / 10000000);
    // Ticks since local midnight, to the millisecond (a count by whole seconds would jump 18 at a time).
    const auto wall = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms_in_second =
        std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count() % 1000;
    const uint64_t ms = static_cast<uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
                        static_cast<uint64_t>(ms_in_second);
    return static_cast<uint32_t>(ms * 1193180ull / 65536000ull);
}

uint32_t fine_clock() { return static_cast<uint32_t>(now_us() * 4661 / 1000000); }

void sleep_until_fine_clock(uint32_t when) {
    // `when` is taken as the nearer side of the clock's 32-bit turn: a reading already gone by returns at once.
    const uint64_t now = now_us();
    const uint64_t units = now * 4661 / 1000000;
    const int32_t ahead = static_cast<int32_t>(when - static_cast<uint32_t>(units));
    if (ahead > 0) {
        const uint64_t when_us = ((units + static_cast<uint64_t>(ahead)) * 1000000 + 4660) / 4661;
        if (is_headless()) {
            sleep_until_us(when_us);
        } else {
            // A sleep wakes late by a fraction of a millisecond: sleep to just short of the reading, then
            // yield until it comes, so a period measured on this clock keeps its length.
            constexpr uint64_t spin_us = 1000;
            if (when_us > spin_us) sleep_until_us(when_us - spin_us);
            while (now_us() < when_us) std::this_thread::yield();
        }
    }
    poll();
}

void set_poll_hook(std::function<void()> hook) { poll_hook = std::move(hook); }

uint64_t milliseconds() { return now_us() / 1000; }

void poll() {
    if (backend) backend->pump_events();
    if (poll_hook) poll_hook();
    // A press whose release came in with it ends this poll's bytes: given both at once, a wait for a
    // character would never see the key. The release and what follows it wait for the next poll.
    if (!keys_held) deliver_key_bytes_of_a_poll();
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

void idle() {
    poll();
    sleep_until_us(now_us() + 1000);
}

void set_input_pending(std::function<bool()> pending) { input_pending = std::move(pending); }

void wait_for_input() {
    if (is_headless() && key_bytes.empty()) {
        const bool scripted = poll_hook != nullptr;
        if (!(input_pending ? input_pending() : scripted))
            stop_with(2, scripted ? "zmarlo: the game waits for a key or a button, and the script has no more to give "
                                    "(only its timed events, @MS, reach the waits before play)"
                                  : "zmarlo: the game waits for a key or a button, and a headless run without a "
                                    "script has none to give (--skip-intro leaves the text screens out)");
    }
    idle();
}

// ---------------------------------------------------------------------------------------------------------
void System::read_game_port(int, GamePortStick& out) { out = {}; }
void System::show_error(const std::string&) {}

GamePortStick read_game_port(int stick) {
    GamePortStick out;
    if (stick < 1 || stick > 2) return out;
    if (scripted_sticks[stick]) out = *scripted_sticks[stick];
    else if (backend) backend->read_game_port(stick, out);
    if (port_observer) port_observer(stick, out);
    return out;
}

void script_game_port(int stick, const GamePortStick& state) {
    if (stick >= 1 && stick <= 2) scripted_sticks[stick] = state;
}

void release_scripted_game_port() { scripted_sticks.fill(std::nullopt); }

// ---------------------------------------------------------------------------------------------------------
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

namespace {

[[noreturn]] void end_process(int exit_code) {
    std::fflush(stdout);
    shutdown();
    // With the display gone, nothing may run that could still reach it (a library's own exit handlers).
    if (display_gone) {
        std::fflush(nullptr);
        std::_Exit(exit_code);
    }
    std::exit(exit_code);
}

int warning_count = 0;

}  // namespace

void halt(int exit_code) {
    in_halt = true;
    run_exit_chain();
    in_halt = false;
    if (halt_throws) throw Halted{exit_code, {}};
    end_process(exit_code);
}

void stop_with(int exit_code, const std::string& line) {
    in_halt = true;
    run_exit_chain();
    in_halt = false;
    const bool box = backend && !backend->headless() && !display_gone;
    if (halt_throws) {
        if (box) backend->show_error(line);
        throw Halted{exit_code, line};
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (box) {
        // The chain has run: while the box waits, Ctrl-C or kill end the process at once.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        backend->show_error(line);
    }
    end_process(exit_code);
}

void display_lost(std::string_view why) {
    display_gone = true;
    stop_with(lost_display_exit, "zmarlo: lost the display: " + std::string(why));
}

std::string file_problem(std::string_view file, int code, std::string_view what_else) {
    // The folder as the player would look for it: the data folder, or the current one, made absolute.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(data_path(file), ec);
    std::string folder = (ec ? std::filesystem::path(data_path(file)) : full).parent_path().string();
    if (folder.empty()) folder = ".";
    const std::string name(file);
    if (!what_else.empty()) return name + " in " + folder + " " + std::string(what_else);
    switch (code) {
        case dos::file_not_found: return name + " not found in " + folder;
        case dos::path_not_found: return name + " not found: there is no folder " + folder;
        case dos::access_denied: return name + " in " + folder + " cannot be read (access denied)";
        case dos::disk_read_error: return name + " in " + folder + " is cut short";
        case dos::file_not_open: return name + " in " + folder + " could not be opened";
        default:
            return name + " in " + folder + " is damaged (code " + std::to_string(code) + ")";
    }
}

void warn(std::string_view line) {
    ++warning_count;
    std::fflush(stdout);
    std::fprintf(stderr, "zmarlo: warning: %.*s\n", static_cast<int>(line.size()), line.data());
}

void warn_file(std::string_view file, int code, std::string_view what_else) {
    // A missing folder stops the game at its map a moment later, and that line says it all.
    if (code == dos::path_not_found) return;
    warn(file_problem(file, code, what_else) +
         (code == dos::disk_read_error ? "; going on with what was read" : "; going on without it"));
}

int warnings_given() { return warning_count; }

void runtime_error(int code) {
    stop_with(code, code == 203 ? "zmarlo: out of memory (run-time error 203)"
                                : "zmarlo: run-time error " + std::to_string(code));
}

void runtime_error(int code, std::string_view file) {
    std::string line = "zmarlo: " + file_problem(file, code) + " (run-time error " + std::to_string(code) + ")";
    if (code == dos::file_not_found || code == dos::path_not_found) line += "; --data DIR names the game's folder";
    stop_with(code, line);
}

void out_of_memory() { runtime_error(203); }

void request_quit() { quit_requested = true; }

// ---------------------------------------------------------------------------------------------------------
void set_data_dir(const std::string& dir) { data_dir = dir; }

std::string data_path(std::string_view name) {
    if (data_dir.empty() || name.empty() || name.front() == '/') return std::string(name);
    return data_dir + "/" + std::string(name);
}

bool read_whole_file(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace platform
