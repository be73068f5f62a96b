// The real machine: one resizable window that shows either the 320 x 200 graphics page or the 80 x 25 text
// console, the host keyboard as set-1 bytes, and up to two joysticks or gamepads as the game port's sticks.
//
// Both pictures are shown as a VGA monitor shows them: stretched to 4:3 and letterboxed in the window. To
// keep pixels sharp without uneven columns, the picture is first blown up by whole multiples (nearest
// neighbour) to at least the size it takes in the window, then smoothly scaled down to that size.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/backends.h"
#include "platform/sdl/console_font.h"
#include "platform/sdl/sdl_keys.h"

namespace platform {

namespace {

constexpr const char* window_title = "Zmarlo";
constexpr int default_window_w = 1280, default_window_h = 960;
constexpr const char* console_font_path = "/usr/share/consolefonts/Lat15-VGA16.psf.gz";

constexpr int text_cols = 80, text_rows = 25;
constexpr int text_w = text_cols * glyph_width, text_h = text_rows * glyph_height;  // 640 x 400
// The cursor is an underline on two scan lines and blinks every 16 frames of the 70 Hz display.
constexpr int cursor_top = 13, cursor_bottom = 14;
constexpr uint32_t cursor_phase_ms = 16 * 1000 / 70;

uint32_t rgb6_to_argb(uint8_t r, uint8_t g, uint8_t b) {
    auto c = [](uint8_t v) -> uint32_t {
        v &= 0x3F;  // the DAC keeps six bits
        return uint32_t(v << 2 | v >> 4);
    };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// The sixteen colours of the text mode.
constexpr uint8_t text_colours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},   {42, 21, 0},   {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

enum class Shown { nothing, graphics, text };

class SdlSystem final : public System {
public:
    ~SdlSystem() override;
    bool open();

    void show_graphics(const uint8_t* screen, const uint8_t* dac_rgb6) override;
    void show_text(const uint16_t* cells, int cursor_x, int cursor_y) override;
    void pump_events() override;
    bool headless() const override { return false; }
    void read_game_port(int stick, GamePortStick& out) override;

private:
    bool make_textures();
    void drop_textures();
    void draw_text();
    void redraw();
    void present(SDL_Texture* source, int w, int h);
    void toggle_fullscreen();
    void key_event(const SDL_KeyboardEvent& key);
    void open_sticks();
    void close_stick(SDL_JoystickID id);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* graphics_ = nullptr;  // 320 x 200, nearest
    SDL_Texture* text_ = nullptr;      // 640 x 400, nearest
    SDL_Texture* upscaled_ = nullptr;  // whole multiple of the source, linear
    int upscaled_w_ = 0, upscaled_h_ = 0;
    bool targets_ = false;
    bool aspect_4_3_ = true;
    int max_texture_w_ = 0, max_texture_h_ = 0;

    Shown shown_ = Shown::nothing;
    std::vector<uint32_t> graphics_pixels_ = std::vector<uint32_t>(screen_width * screen_height);
    std::vector<uint32_t> text_pixels_ = std::vector<uint32_t>(text_w * text_h);
    std::array<uint16_t, text_cols * text_rows> cells_{};
    int cursor_x_ = -1, cursor_y_ = -1;
    bool cursor_on_ = true;

    ConsoleFont font_;
    std::array<uint32_t, 16> text_argb_{};

    // Keys whose press went to the window (Alt+Enter), so their release does not reach the game either.
    std::array<bool, SDL_NUM_SCANCODES> swallowed_{};

    // The game port's sticks 1 and 2: the first two devices connected, each keeping its place until it goes.
    struct Stick {
        SDL_GameController* pad = nullptr;  // a device with a standard mapping
        SDL_Joystick* joystick = nullptr;   // always set for an open device (the pad's own one for a pad)
    };
    std::array<Stick, 2> sticks_{};
};

// A window needs an X or Wayland display. Left to itself SDL would fall back to an invisible off-screen
// driver (and the Wayland library would complain on stderr), so only the drivers with a display named in
// the environment are tried, unless SDL_VIDEODRIVER asks for a particular one.
bool start_video() {
    // Ctrl-C and kill end the game through its own exit chain (platform.cpp), not through a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (requested && *requested) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    for (const char* driver : {"x11", "wayland"}) {
        const char* display = SDL_getenv(driver[0] == 'x' ? "DISPLAY" : "WAYLAND_DISPLAY");
        if (!display || !*display) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
}

SdlSystem::~SdlSystem() {
    for (auto& stick : sticks_) {
        if (stick.pad) SDL_GameControllerClose(stick.pad);
        else if (stick.joystick) SDL_JoystickClose(stick.joystick);
    }
    drop_textures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool SdlSystem::open() {
    auto no_display = [](const char* what) {
        std::fprintf(stderr, "zmarlo: no display to open (%s: %s)\n", what, SDL_GetError());
        return false;
    };
    // Alt-Tab away from full screen leaves the window where it is.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_ClearError();
    if (!start_video()) {
        const char* why = SDL_GetError();
        std::fprintf(stderr, "zmarlo: no display to open (%s)\n",
                     *why ? why : "neither DISPLAY nor WAYLAND_DISPLAY is set");
        return false;
    }

    // 1280 x 960, or the largest 4:3 size that fits a smaller desktop.
    int w = default_window_w, h = default_window_h;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const int fit_w = std::min(usable.w, usable.h * 4 / 3);
        if (fit_w < w) {
            w = std::max(fit_w, 320);
            h = w * 3 / 4;
        }
    }
    window_ = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return no_display("window");
    SDL_SetWindowMinimumSize(window_, 320, 240);

    // No vsync: the common layer paces the frames.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return no_display("renderer");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        max_texture_w_ = info.max_texture_width;
        max_texture_h_ = info.max_texture_height;
    }
    targets_ = SDL_RenderTargetSupported(renderer_);
    if (!make_textures()) return no_display("textures");

    SDL_StopTextInput();  // the game reads key positions, not typed text

    load_console_font(console_font_path, font_);  // without the font, text shows as boxes
    for (int i = 0; i < 16; ++i)
        text_argb_[i] = rgb6_to_argb(text_colours[i][0], text_colours[i][1], text_colours[i][2]);

    // A missing joystick subsystem only means no joystick.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) open_sticks();

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return true;
}

bool SdlSystem::make_textures() {
    graphics_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen_width,
                                  screen_height);
    text_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, text_w, text_h);
    if (!graphics_ || !text_) return false;
    SDL_SetTextureScaleMode(graphics_, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(text_, SDL_ScaleModeNearest);
    SDL_UpdateTexture(graphics_, nullptr, graphics_pixels_.data(), screen_width * 4);
    SDL_UpdateTexture(text_, nullptr, text_pixels_.data(), text_w * 4);
    return true;
}

void SdlSystem::drop_textures() {
    for (SDL_Texture** t : {&graphics_, &text_, &upscaled_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    upscaled_w_ = upscaled_h_ = 0;
}

void SdlSystem::show_graphics(const uint8_t* screen, const uint8_t* dac) {
    std::array<uint32_t, dac_entries> argb;
    for (int i = 0; i < dac_entries; ++i) argb[i] = rgb6_to_argb(dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]);
    bool same = shown_ == Shown::graphics;
    for (std::size_t i = 0; i < page_bytes; ++i) {
        const uint32_t c = argb[screen[i]];
        same = same && graphics_pixels_[i] == c;
        graphics_pixels_[i] = c;
    }
    // The window already shows this picture (waits re-show an unchanged page many times a second).
    if (same) return;
    SDL_UpdateTexture(graphics_, nullptr, graphics_pixels_.data(), screen_width * 4);
    shown_ = Shown::graphics;
    present(graphics_, screen_width, screen_height);
}

void SdlSystem::show_text(const uint16_t* cells, int cursor_x, int cursor_y) {
    const bool cursor_on = (SDL_GetTicks() / cursor_phase_ms) % 2 == 0;
    if (shown_ == Shown::text && std::equal(cells_.begin(), cells_.end(), cells) && cursor_x == cursor_x_ &&
        cursor_y == cursor_y_ && cursor_on == cursor_on_)
        return;
    std::copy(cells, cells + cells_.size(), cells_.begin());
    cursor_x_ = cursor_x;
    cursor_y_ = cursor_y;
    cursor_on_ = cursor_on;
    shown_ = Shown::text;
    draw_text();
    present(text_, text_w, text_h);
}

void SdlSystem::draw_text() {
    for (int row = 0; row < text_rows; ++row) {
        for (int col = 0; col < text_cols; ++col) {
            const uint16_t cell = cells_[row * text_cols + col];
            const auto& glyph = font_.glyph(uint8_t(cell & 0xFF));
            const uint8_t attr = uint8_t(cell >> 8);
            const uint32_t fg = text_argb_[attr & 0x0F], bg = text_argb_[attr >> 4];
            const bool cursor = cursor_on_ && col == cursor_x_ && row == cursor_y_;
            uint32_t* out = text_pixels_.data() + row * glyph_height * text_w + col * glyph_width;
            for (int y = 0; y < glyph_height; ++y, out += text_w) {
                const uint8_t bits = (cursor && y >= cursor_top && y <= cursor_bottom) ? 0xFF : glyph[y];
                for (int x = 0; x < glyph_width; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
    SDL_UpdateTexture(text_, nullptr, text_pixels_.data(), text_w * 4);
}

void SdlSystem::redraw() {
    if (shown_ == Shown::graphics) present(graphics_, screen_width, screen_height);
    else if (shown_ == Shown::text) present(text_, text_w, text_h);
}

void SdlSystem::present(SDL_Texture* source, int w, int h) {
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0) return;

    // Where the picture goes: 4:3 as on the monitor (or the source's own shape), centred, black around it.
    const int shape_w = aspect_4_3_ ? 4 : w, shape_h = aspect_4_3_ ? 3 : h;
    SDL_Rect dst;
    if (int64_t(out_w) * shape_h > int64_t(out_h) * shape_w) {
        dst.h = out_h;
        dst.w = int(int64_t(out_h) * shape_w / shape_h);
    } else {
        dst.w = out_w;
        dst.h = int(int64_t(out_w) * shape_h / shape_w);
    }
    dst.x = (out_w - dst.w) / 2;
    dst.y = (out_h - dst.h) / 2;

    // Whole multiples at least as large as the picture's place, within what the renderer can hold.
    int sx = std::max(1, (dst.w + w - 1) / w), sy = std::max(1, (dst.h + h - 1) / h);
    if (max_texture_w_ > 0) sx = std::max(1, std::min(sx, max_texture_w_ / w));
    if (max_texture_h_ > 0) sy = std::max(1, std::min(sy, max_texture_h_ / h));

    SDL_Texture* shown = source;
    if (targets_ && (sx > 1 || sy > 1)) {
        if (!upscaled_ || upscaled_w_ != w * sx || upscaled_h_ != h * sy) {
            if (upscaled_) SDL_DestroyTexture(upscaled_);
            upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w * sx,
                                          h * sy);
            upscaled_w_ = upscaled_ ? w * sx : 0;
            upscaled_h_ = upscaled_ ? h * sy : 0;
            if (upscaled_) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
        }
        if (upscaled_ && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
            SDL_RenderCopy(renderer_, source, nullptr, nullptr);
            shown = upscaled_;
        }
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

void SdlSystem::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    redraw();
}

void SdlSystem::key_event(const SDL_KeyboardEvent& key) {
    const SDL_Scancode sc = key.keysym.scancode;
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    if (key.type == SDL_KEYDOWN) {
        if (enter && (key.keysym.mod & KMOD_ALT)) {
            if (!key.repeat) toggle_fullscreen();
            swallowed_[sc] = true;
            return;
        }
        if (swallowed_[sc]) return;  // repeats of Alt+Enter
        const KeyCode code = set1_key(sc);
        // A held key repeats its make code, as the keyboard's typematic does.
        if (code.make) host_key_down(code.make, code.extended);
    } else {
        if (swallowed_[sc]) {
            swallowed_[sc] = false;
            return;
        }
        const KeyCode code = set1_key(sc);
        if (code.make) host_key_up(code.make, code.extended);
    }
}

void SdlSystem::pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT: request_quit(); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: key_event(event.key); break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        release_all_keys();
                        swallowed_.fill(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_RESTORED: redraw(); break;
                    default: break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
                if (upscaled_) SDL_DestroyTexture(upscaled_);
                upscaled_ = nullptr;
                upscaled_w_ = upscaled_h_ = 0;
                redraw();
                break;
            case SDL_RENDER_DEVICE_RESET:
                drop_textures();
                make_textures();
                redraw();
                break;
            case SDL_JOYDEVICEADDED: open_sticks(); break;
            case SDL_JOYDEVICEREMOVED:
                close_stick(event.jdevice.which);
                open_sticks();
                break;
            default: break;
        }
    }
    // Keep the text cursor blinking while the game waits at a text screen.
    if (shown_ == Shown::text && cursor_x_ >= 0 && cursor_y_ >= 0) {
        const bool on = (SDL_GetTicks() / cursor_phase_ms) % 2 == 0;
        if (on != cursor_on_) {
            cursor_on_ = on;
            draw_text();
            present(text_, text_w, text_h);
        }
    }
}

void SdlSystem::open_sticks() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool open = false;
        for (const auto& stick : sticks_) open = open || (stick.joystick && SDL_JoystickInstanceID(stick.joystick) == id);
        if (open) continue;
        auto free = std::find_if(sticks_.begin(), sticks_.end(), [](const Stick& s) { return !s.joystick; });
        if (free == sticks_.end()) return;
        if (SDL_IsGameController(i) && (free->pad = SDL_GameControllerOpen(i)) != nullptr)
            free->joystick = SDL_GameControllerGetJoystick(free->pad);
        else
            free->joystick = SDL_JoystickOpen(i);
    }
}

void SdlSystem::close_stick(SDL_JoystickID id) {
    for (auto& stick : sticks_) {
        if (!stick.joystick || SDL_JoystickInstanceID(stick.joystick) != id) continue;
        if (stick.pad) SDL_GameControllerClose(stick.pad);
        else SDL_JoystickClose(stick.joystick);
        stick = {};
    }
}

void SdlSystem::read_game_port(int number, GamePortStick& out) {
    out = {};
    if (number < 1 || number > 2) return;
    const Stick& stick = sticks_[number - 1];
    if (!stick.joystick) return;
    out.connected = true;
    if (stick.pad) {
        // A pad: the left stick, with the d-pad pushing its axis all the way; south and east are the buttons.
        auto pressed = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(stick.pad, b) != 0; };
        out.x = SDL_GameControllerGetAxis(stick.pad, SDL_CONTROLLER_AXIS_LEFTX);
        out.y = SDL_GameControllerGetAxis(stick.pad, SDL_CONTROLLER_AXIS_LEFTY);
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) out.x = -32768;
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) out.x = 32767;
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_UP)) out.y = -32768;
        if (pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) out.y = 32767;
        out.button1 = pressed(SDL_CONTROLLER_BUTTON_A);
        out.button2 = pressed(SDL_CONTROLLER_BUTTON_B);
        return;
    }
    if (SDL_JoystickNumAxes(stick.joystick) >= 2) {
        out.x = SDL_JoystickGetAxis(stick.joystick, 0);
        out.y = SDL_JoystickGetAxis(stick.joystick, 1);
    }
    out.button1 = SDL_JoystickNumButtons(stick.joystick) >= 1 && SDL_JoystickGetButton(stick.joystick, 0);
    out.button2 = SDL_JoystickNumButtons(stick.joystick) >= 2 && SDL_JoystickGetButton(stick.joystick, 1);
}

}  // namespace

std::unique_ptr<System> make_sdl_system() {
    auto system = std::make_unique<SdlSystem>();
    if (!system->open()) return nullptr;
    return system;
}

}  // namespace platform
