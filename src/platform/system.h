// The backend beneath the game, and the platform's start and end on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/game_port.h"

namespace platform {
struct PadView;
}

namespace platform {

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
    // The first pad's buttons and stick as they are (the setup screen); none by default.
    virtual void read_pad(PadView& out);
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
    // The window's icon: icon_size x icon_size pixels as the bytes R, G, B, A; none when null.
    const uint8_t* icon_rgba = nullptr;
    int icon_size = 0;
};

// Starts the platform on a backend. The SDL backend returns false (and says why in one line on standard
// error) when there is no display to open.
enum class Backend { sdl, headless };
bool init(Backend backend, const WindowSettings& window = {});
bool init(std::unique_ptr<System> backend);  // a backend of the caller's own (tests that watch the display)
void shutdown();
System& sys();
bool is_headless();

namespace detail {
// The backend in use; null before init and after shutdown.
System* backend();
}  // namespace detail

}  // namespace platform
