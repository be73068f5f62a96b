// The SDL backend's one object: the window, the host's keys and the sticks, shared by the files of sdl/. What
// differs between the homes it is built for (the Linux desktop, Windows, the page) is in sdl_home.h.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/sdl/console_font.h"
#include "platform/sdl/picture_plan.h"
#include "platform/sdl/present_cost.h"
#include "platform/sdl/sdl_home.h"

namespace platform {

constexpr int default_window_w = 1280, default_window_h = 960;

constexpr int text_cols = 80, text_rows = 25;
constexpr int text_w = text_cols * glyph_width, text_h = text_rows * glyph_height;  // 640 x 400
// The cursor is an underline on two scan lines and blinks every 16 frames of the 70 Hz display.
constexpr int cursor_top = 13, cursor_bottom = 14;
constexpr uint32_t cursor_phase_ms = 16 * 1000 / 70;

inline uint32_t rgb6_to_argb(uint8_t r, uint8_t g, uint8_t b) {
    auto c = [](uint8_t v) -> uint32_t {
        v &= 0x3F;  // the DAC keeps six bits
        return uint32_t(v << 2 | v >> 4);
    };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// The same colour with red and blue swapped: the byte order of a canvas's image data (R, G, B, A).
inline uint32_t argb_to_page(uint32_t argb) {
    return (argb & 0xFF00FF00u) | (argb & 0xFF) << 16 | (argb >> 16 & 0xFF);
}

// The sixteen colours of the text mode.
inline constexpr uint8_t text_colours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},   {42, 21, 0},   {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

enum class Shown { nothing, graphics, text };

class SdlSystem final : public System {
public:
    // Window, renderer and sticks: sdl_system.cpp. Pictures: sdl_video.cpp (or the home's own output,
    // sdl_home.h). Events and keys: sdl_events.cpp. The sticks of the game port: sdl_sticks.cpp.
    ~SdlSystem() override;
    bool open(const WindowSettings& settings);
    bool open_renderer(int w, int h, Uint32 window_flags);

    void show_graphics(const uint8_t* screen, const uint8_t* dac_rgb6) override;
    void show_text(const uint16_t* cells, int cursor_x, int cursor_y) override;
    void pump_events() override;
    bool headless() const override { return false; }
    void read_game_port(int stick, GamePortStick& out) override;
    void read_pad(PadView& out) override;
    void show_error(const std::string& line) override;  // sdl_ending.cpp

private:
    void drop_texture();
    void draw_text();
    void redraw();
    void present(const uint32_t* source, int w, int h, int first_row, int last_row);
    void toggle_fullscreen();
    void draw_in_software();
    void pick_up_note();
    void read_renderer();
    void key_event(const SDL_KeyboardEvent& key);
    void start_sticks();
    void open_sticks();
    void close_stick(SDL_JoystickID id);
    void pad_keys();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    void present_scaled_by_cpu(const uint32_t* source, int w, int h, int first_row, int last_row);
    void present_scaled_by_renderer(const uint32_t* source, int w, int h, int first_row, int last_row);
    uint32_t colour(uint8_t r6, uint8_t g6, uint8_t b6) const {
        const uint32_t argb = rgb6_to_argb(r6, g6, b6);
        return rgba_pixels_ ? argb_to_page(argb) : argb;
    }

    std::unique_ptr<PictureOutput> own_output_;  // the home's own place for the pictures: no renderer then
    bool rgba_pixels_ = false;         // it takes the bytes R, G, B, A
    bool cpu_scaling_ = false;         // the software renderer: scaled here, copied by SDL
    SDL_Texture* picture_ = nullptr;   // CPU: the scaled picture, its size in the window; else the source
    SDL_Texture* upscaled_ = nullptr;  // renderer: whole multiple of the source, smoothed to its place
    int upscaled_w_ = 0, upscaled_h_ = 0;
    PicturePlan plan_;                 // also places the picture for the renderer's scaling
    ScaleMode scale_mode_ = ScaleMode::sharp;
    int max_texture_w_ = 0, max_texture_h_ = 0;
    PresentCostWatch cost_watch_;      // until it is known whether the renderer is too dear

    Shown shown_ = Shown::nothing;
    std::vector<uint32_t> graphics_pixels_ = std::vector<uint32_t>(screen_width * screen_height);
    std::vector<uint32_t> text_pixels_ = std::vector<uint32_t>(text_w * text_h);
    std::array<uint16_t, text_cols * text_rows> cells_{};
    int cursor_x_ = -1, cursor_y_ = -1;
    bool cursor_on_ = true;

    ConsoleFont font_;
    std::array<uint32_t, 16> text_argb_{};

    Uint32 note_until_ = 0;  // the title says a note until then (SDL_GetTicks); 0: it says none

    // Keys whose press went to the window (Alt+Enter, F12), so their release does not reach the game either.
    std::array<bool, SDL_NUM_SCANCODES> swallowed_{};

    // The game port's sticks 1 and 2: the first two devices connected, each keeping its place until it goes.
    struct Stick {
        SDL_GameController* pad = nullptr;  // a device with a standard mapping
        SDL_Joystick* joystick = nullptr;   // always set for an open device (the pad's own one for a pad)
    };
    std::array<Stick, 2> sticks_{};
    bool sticks_started_ = false;
    bool pad_pause_down_ = false, pad_quit_down_ = false;  // the pad's pause and quit buttons, as keys
};

// Starts SDL's video on a display named in the environment; false when there is none.
bool start_video();
// True when the renderer is OpenGL rasterised in software.
bool drawn_by_cpu(SDL_Renderer* renderer);

}  // namespace platform
