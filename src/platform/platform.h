// The machine underneath the game: what the DOS PC gave it, as the game expects it.
// Modules call these verbs; the backend behind them is SDL (a real window) or headless (tests, benchmarks,
// scripted runs). Nothing outside platform/sdl includes SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

constexpr int screen_width = 320;
constexpr int screen_height = 200;
constexpr std::size_t page_bytes = 64000;
constexpr int dac_entries = 256;

// BIOS video mode numbers, as the mode byte at 0040h:0049h holds them.
constexpr uint8_t mode_text = 0x03;
constexpr uint8_t mode_13h = 0x13;
constexpr uint8_t mode_keep_memory = 0x80;  // bit 7: switch without clearing video memory

// ---------------------------------------------------------------------------------------------------------
// The backend: one abstract class for everything beneath the game, one implementation per host.
class System {
public:
    virtual ~System() = default;

    // Display. The screen (page 1) and the DAC are owned by the common layer; the backend shows them.
    virtual void show_graphics(const uint8_t* screen, const uint8_t* dac_rgb6) = 0;  // 320x200 + 768 bytes
    virtual void show_text(const uint16_t* cells, int cursor_x, int cursor_y) = 0;   // 80x25 char|attr<<8
    // Host events: key bytes go to feed_key_byte, a closed window to request_quit.
    virtual void pump_events() = 0;
    virtual bool headless() const = 0;
    // Joystick on the game-port scale; absent reads 0.
    virtual void read_game_port(uint16_t& x, uint16_t& y, bool& button1, bool& button2) {
        x = y = 0;
        button1 = button2 = false;
    }
};

// Starts the platform on a backend. The SDL backend returns false (and says why in one line on standard
// error) when there is no display to open.
enum class Backend { sdl, headless };
bool init(Backend backend);
bool init(std::unique_ptr<System> backend);  // a backend of the caller's own (tests that watch the display)
void shutdown();
System& sys();
bool is_headless();

// ---------------------------------------------------------------------------------------------------------
// Display: page 1, the DAC of 6-bit colours, the mode switch, the 70 Hz retrace and frame pacing.
uint8_t* screen();                                            // page 1, page_bytes bytes
void set_dac(const uint8_t* rgb6, int first = 0, int count = dac_entries);  // 3 bytes per entry
void set_dac_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
const uint8_t* dac();                                         // 768 bytes, 6-bit values
uint8_t video_mode();                                         // the BIOS mode byte
void set_video_mode(uint8_t mode);                            // 13h (clears page 1 unless bit 7), 3 text
void wait_retrace();      // returns at the start of the next retrace of the emulated 70 Hz display
void present();           // end of a game frame: show page 1, then wait for the next frame slot
void set_frame_rate(int fps);  // 0 runs unpaced
int frame_rate();
// Writes what is shown now (page 1 through the DAC, or the text console) as a PNG.
bool save_screenshot(const std::string& path);

// ---------------------------------------------------------------------------------------------------------
// Text console, 80 x 25, echoed to standard output.
void console_clear();
void console_write(std::string_view text);
void console_writeln(std::string_view text = {});
const uint16_t* console_cells();
void set_console_echo(bool on);

// ---------------------------------------------------------------------------------------------------------
// Keyboard: set-1 bytes (make, break = make | 80h, E0h before grey keys) reach the installed decoder in
// order at each poll. Without a decoder the bytes are dropped, as the BIOS buffer would be unread.
using KeyDecoder = void (*)(uint8_t byte);
void install_key_decoder(KeyDecoder decoder);
void remove_key_decoder();
void feed_key_byte(uint8_t byte);        // queues a byte (backends, scripted runs)
void deliver_key_bytes();                // hands the queued bytes to the decoder
// Every key the host believes is down: released when the window loses focus, so nothing stays stuck.
void host_key_down(uint8_t make, bool extended);
void host_key_up(uint8_t make, bool extended);
void release_all_keys();
// Set-1 make code of a script key name ("esc", "a", "kp8", "up", ...); 0 when unknown.
struct KeyCode {
    uint8_t make = 0;
    bool extended = false;
};
KeyCode key_by_name(std::string_view name);
std::string key_names();  // every name key_by_name knows, for the usage text

// ---------------------------------------------------------------------------------------------------------
// Clock.
uint32_t bios_ticks();   // about 18.2 per second since midnight
uint32_t fine_clock();   // units of 1/4661 s since start
uint64_t milliseconds(); // monotonic, since start

// Idle: every wait of the game polls through here. Pumps host events, delivers key bytes, sleeps ~1 ms.
void idle();
void poll();             // the same without sleeping

// ---------------------------------------------------------------------------------------------------------
// Ending: the exit chain (newest handler first) and the run-time error stop.
void add_exit_handler(std::function<void()> handler);
[[noreturn]] void halt(int exit_code);          // runs the chain, then ends the process
// Chain first, then one line on stderr naming the run-time error, exit N. With a file: the line names the
// file, the folder it was looked for in and what was wrong with it.
[[noreturn]] void runtime_error(int code);
[[noreturn]] void runtime_error(int code, std::string_view file);
[[noreturn]] void out_of_memory();               // runtime_error(203)
// What is wrong with a game file, as one phrase: "zmarlo.gmp not found in /home/me", "dash.pcx in /home/me
// is cut short". `code` is a DOS error number; `what_else`, when given, says it in the loader's own words.
std::string file_problem(std::string_view file, int code, std::string_view what_else = {});
// One line on stderr for a file the game goes on without: "zmarlo: warning: <problem>; going on without it"
// (or "with what was read"). Nothing for a missing folder: the map's stop follows and says so.
void warn_file(std::string_view file, int code, std::string_view what_else = {});
void warn(std::string_view line);  // "zmarlo: warning: <line>"
int warnings_given();              // how many warnings so far (tests)
void request_quit();   // the window was closed: end through the chain with exit code 0 at the next poll
// For tests: run the chain without ending the process, and make halt/runtime_error throw instead.
struct Halted {
    int exit_code;
    std::string message;  // the line the stop would have written; empty for a plain halt
};
void set_halt_throws(bool throws);
void run_exit_chain();

// ---------------------------------------------------------------------------------------------------------
// Files, with the DOS error numbers.
namespace dos {
constexpr int file_not_found = 2;
constexpr int path_not_found = 3;
constexpr int access_denied = 5;
constexpr int disk_read_error = 100;  // read past the end of the file
constexpr int file_not_open = 103;
}  // namespace dos

// The game reads its files from the current directory; set_data_dir changes where names resolve.
void set_data_dir(const std::string& dir);
std::string data_path(std::string_view name);

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int open(std::string_view name);                  // 0 or a DOS error number
    void close();
    bool is_open() const { return handle_ != nullptr; }
    // Reads up to count bytes; got is the count actually read. Returns 0, or 103 when not open.
    int read(void* buffer, std::size_t count, std::size_t& got);
    // Reads exactly count bytes: 0, 100 when the file ends first, 103 when not open.
    int read_exact(void* buffer, std::size_t count);
    int64_t size() const;
    int64_t position() const;
    int seek(int64_t offset);
    bool eof() const;

private:
    void* handle_ = nullptr;  // FILE*
    int64_t size_ = 0;
};

// Whole-file helper for the asset tool and tests: false when it cannot be read.
bool read_whole_file(const std::string& path, std::string& out);

}  // namespace platform
