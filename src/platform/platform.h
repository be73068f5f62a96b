// The machine underneath the game: what the DOS PC gave it, as the game expects it.
// Modules call these verbs; the backend behind them is SDL (a real window) or headless (tests, benchmarks,
// scripted runs). Nothing outside platform/sdl includes SDL.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int screen_width = 320;
constexpr int screen_height = 200;
constexpr std::size_t page_bytes = 64000;
constexpr int dac_entries = 256;

// BIOS video mode numbers, as the mode byte at 0040h:0049h holds them.
constexpr uint8_t mode_text = 0x03;
constexpr uint8_t mode_13h = 0x13;
constexpr uint8_t mode_keep_memory = 0x80;  // bit 7: switch without clearing video memory

// One stick of the game port as the host sees it: its axes from -32768 (left, up) to 32767 (right, down)
// and its two buttons. The joystick module turns the axes into the game port's read counts.
struct GamePortStick {
    bool connected = false;
    int16_t x = 0, y = 0;
    bool button1 = false, button2 = false;
};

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
    // Stick 1 or 2 of the game port (see GamePortStick); none connected by default.
    virtual void read_game_port(int stick, GamePortStick& out);
    // The line a stop wrote on standard error, once more where a player without a terminal sees it (a message
    // box, waiting for its OK); nothing by default.
    virtual void show_error(const std::string& line);
};

// How the picture fills the window: sharp 4:3 (whole multiples, then smoothed to its place) or whole
// multiples only.
enum class ScaleMode { sharp, whole };

struct WindowSettings {
    bool fullscreen = false;
    int width = 0, height = 0;  // 0: 1280 x 960, or the largest 4:3 size that fits the desktop
    ScaleMode scaling = ScaleMode::sharp;
};

// The backend's stick, unless a script has taken that stick over (scripted runs, tests).
GamePortStick read_game_port(int stick);
void script_game_port(int stick, const GamePortStick& state);
void release_scripted_game_port();
// Sees every reading the game takes (recording a demo); empty to stop.
void set_game_port_observer(std::function<void(int stick, const GamePortStick&)> observer);

// Starts the platform on a backend. The SDL backend returns false (and says why in one line on standard
// error) when there is no display to open.
enum class Backend { sdl, headless };
bool init(Backend backend, const WindowSettings& window = {});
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
// Writes what is shown now (page 1 through the DAC, brightness and all) as a 320 x 200 PNG.
bool save_screenshot(const std::string& path);
// The screenshot key: saves the picture under a new timestamped name in the user's pictures folder
// ($XDG_PICTURES_DIR, else ~/Pictures, then zmarlo/) and says where on standard output, or why not on
// standard error. The game goes on either way. Returns the file written, empty when none.
std::string take_screenshot();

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
// What a poll hands over: the queued bytes up to a press whose release came in with it (given both at
// once, a wait for a character would never see the key); the release and what follows wait.
void deliver_key_bytes_of_a_poll();
// Held, the bytes wait for the game frame instead of going out at every poll: it takes them at its start
// (as a poll would), so a demo can give them back at the same point. Discarding drops what waits.
void hold_key_bytes(bool held);
void discard_key_bytes();
// Sees every byte as it goes to the decoder (recording a demo); empty to stop.
void set_key_observer(std::function<void(uint8_t)> observer);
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
// One step of a wait for a key or a button. A headless run has no player: when nothing is queued and its
// script (see set_input_pending) has nothing more to give, the wait could never end, so the run ends here with
// one line and exit code 2. In a window it is idle().
void wait_for_input();
// Whether scripted input may still come to a wait. Without it a headless run with a poll hook is taken to
// have more to come (tests feed keys from theirs), one without a poll hook to have none.
void set_input_pending(std::function<bool()> pending);
// Sleeps, pumping host events, until the fine clock reads at least when; then polls.
void sleep_until_fine_clock(uint32_t when);
// Called at every poll after the host events, before the key bytes go to the decoder (scripted input).
void set_poll_hook(std::function<void()> hook);

// ---------------------------------------------------------------------------------------------------------
// Voice output: the card's voice driver, one voice at a time. The voice plays from the caller's memory,
// decoded block by block as it plays and resampled to the device; the caller keeps that memory alive and
// unchanged until the voice has ended or been stopped (voice_reads tells). The SDL backend plays on the
// host's audio device; the headless one on a silent device that plays on the virtual clock.
enum class VoiceDevice { automatic, host, none };  // host: the host's device even when headless
void set_voice_device(VoiceDevice device);          // none: voice_init finds no card (--nosound)
void voice_load_driver();                // a fresh driver: nothing given to it, no device open
void voice_port(uint16_t port);          // 1: the card's base port
void voice_line(uint16_t line);          // 2: the card's interrupt line
int16_t voice_init();                    // 3: 0 when a device opened, otherwise no usable card
void voice_speaker(uint16_t mode);       // 4
void voice_status_word(std::atomic<uint16_t>* word);  // 5: FFFFh while a voice plays, 0 when it ends
void voice_output(const uint8_t* blocks, std::size_t bytes);  // 6: the data blocks after the file header
void voice_stop();                       // 8
void voice_uninstall();                  // 9: stops, then closes the device
int16_t voice_pause();                   // 10: 0 when a voice was halted
int16_t voice_resume();                  // 11: 0 when a halted voice goes on
bool voice_reads(const void* memory, std::size_t bytes);  // a voice (playing or halted) uses this memory

// What the driver was given and did: for tests, and for measuring the real device.
struct voice_info {
    bool port_given = false, line_given = false;
    uint16_t port = 0, line = 0;
    bool speaker = false;
    bool open = false;         // a device is open
    int device_rate = 0;       // samples per second at the device
    int device_buffer = 0;     // samples per device buffer
    bool playing = false, paused = false;
    uint64_t position = 0;     // samples of the current voice handed to the device
};
voice_info voice_state();
struct voice_event {
    enum kind_t { started, stopped, ended, paused, resumed } kind;
    uint64_t at_us;            // on the platform's clock (virtual when headless)
    uint64_t fingerprint;      // of the blocks started (started only)
};
std::vector<voice_event> voice_events();  // since the driver was loaded
uint64_t voice_fingerprint(const uint8_t* blocks, std::size_t bytes);
// Real-device timing: from voice_output to the first of its samples handed to the device, and the
// device's calls for more.
struct voice_timing {
    uint64_t voices = 0;
    double latency_mean_ms = 0, latency_max_ms = 0;
    uint64_t callbacks = 0;
    double callback_gap_max_ms = 0;   // longest time between two calls for more
    double callback_work_max_ms = 0;  // longest time spent filling one buffer
    uint64_t late_callbacks = 0;      // calls that came later than a buffer's length after the previous
};
voice_timing voice_timing_stats();

// ---------------------------------------------------------------------------------------------------------
// Expanded memory: a manager stand-in with 16 KiB pages under handles and a 64 KiB page frame of four
// physical pages. The frame is real memory that the caller reads and writes; mapping a page in shows its
// bytes there, and a page mapped out keeps what was written to it. Results are the manager's codes.
namespace ems {
constexpr std::size_t page_bytes = 16384;
constexpr int frame_pages = 4;
constexpr uint16_t frame_segment = 0xE000;
constexpr uint8_t ok = 0x00;
constexpr uint8_t internal_error = 0x80;
constexpr uint8_t bad_handle = 0x83;
constexpr uint8_t no_handles = 0x85;
constexpr uint8_t more_than_total = 0x87;
constexpr uint8_t more_than_free = 0x88;
constexpr uint8_t zero_pages = 0x89;
constexpr uint8_t bad_logical_page = 0x8A;
constexpr uint8_t bad_physical_page = 0x8B;
}  // namespace ems
bool ems_installed();
uint8_t ems_status();
uint16_t ems_frame_segment();
uint8_t* ems_frame();                                   // 4 x 16 KiB
uint8_t ems_page_counts(uint16_t& total, uint16_t& available);
uint8_t ems_allocate(uint16_t pages, uint16_t& handle);  // handle untouched unless ok
uint8_t ems_map(uint16_t handle, uint16_t logical, uint8_t physical);
uint8_t ems_free(uint16_t handle);
bool ems_frame_shows(uint16_t handle);                  // a page of this handle is in the frame
uint16_t ems_handles_open();
// A fresh manager (or none, or one whose status reports a fault), with this many pages and handles.
void ems_reset(bool installed = true, uint16_t total_pages = 1024, uint16_t handles = 254, bool faulty = false);

// ---------------------------------------------------------------------------------------------------------
// Ending: the exit chain (newest handler first) and the run-time error stop.
void add_exit_handler(std::function<void()> handler);
[[noreturn]] void halt(int exit_code);          // runs the chain, then ends the process
// Chain first, then one line on stderr naming the run-time error, exit N. With a file: the line names the
// file, the folder it was looked for in and what was wrong with it.
[[noreturn]] void runtime_error(int code);
[[noreturn]] void runtime_error(int code, std::string_view file);
[[noreturn]] void out_of_memory();               // runtime_error(203)
// Chain first, then the line on stderr (and through the backend's show_error when there is a window), exit N.
[[noreturn]] void stop_with(int exit_code, const std::string& line);
// The display went away under the game: the chain (the display is not touched again), then
// "zmarlo: lost the display: <why>" on stderr, exit code lost_display_exit. Safe from inside the display
// library's own error handling: the process ends without returning to it.
constexpr int lost_display_exit = 1;
[[noreturn]] void display_lost(std::string_view why);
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
// CRC-32 (as zlib and PNG count it) of a file's bytes; false when it cannot be read.
bool file_crc32(const std::string& path, uint32_t& crc);

}  // namespace platform
