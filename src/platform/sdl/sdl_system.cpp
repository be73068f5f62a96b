// The real machine: one resizable window that shows either the 320 x 200 graphics page or the 80 x 25 text
// console, the host keyboard as set-1 bytes, and up to two joysticks or gamepads as the game port's sticks.
//
// Both pictures are shown as a VGA monitor shows them: stretched to 4:3 and letterboxed in the window. To
// keep pixels sharp without uneven columns, the picture is blown up by whole multiples (nearest neighbour)
// to at least its place in the window, then smoothly scaled down to it. A graphics card does that in two
// draws from a small texture. Without one, OpenGL drawn by the CPU costs several times what SDL's software
// renderer does, so the software renderer is taken and the picture is scaled on the CPU
// (platform/scaler.h) into a texture of its size in the window, which is only copied. Either way a picture
// that has not changed is not sent again, and of one that has, only the changed rows are.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/backends.h"
#include "platform/scaler.h"
#include "platform/sdl/console_font.h"
#include "platform/sdl/sdl_keys.h"

namespace platform {

namespace {

constexpr const char* window_title = "Zmarlo";
constexpr const char* error_title = "Zmarlo: error";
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

// The X server can go away under the game (killed, or its connection broken), and another program can destroy
// the window. Xlib's own answer to either is to print and call exit(), past the exit chain. Instead, the game
// ends through its chain with one line; nothing touches the display once it is gone.
namespace lost {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

SetErrorHandler set_error_handler = nullptr;
SetIoErrorHandler set_io_error_handler = nullptr;
ErrorHandler previous_error_handler = nullptr;
IoErrorHandler previous_io_error_handler = nullptr;
Window watched = 0;            // the game's window
bool display = false;           // the connection to the X server is broken: no more calls on it
bool window = false;            // the window was destroyed from outside
bool window_reported = false;

int on_io_error(Display*) {
    display = true;
    // Xlib ends the process if this returns, so the game ends here, without another call on the display.
    display_lost("the connection to the X server broke");
}

int on_error(Display* d, XErrorEvent* e) {
    if (watched != 0 && e->resourceid == watched) {
        window = true;  // taken up at the next poll
        return 0;
    }
    return previous_error_handler ? previous_error_handler(d, e) : 0;
}

// Xlib is already loaded by SDL's X11 driver; nothing here when the window is on another driver.
void watch(SDL_Window* sdl_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl_window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    set_error_handler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    set_io_error_handler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    dlclose(xlib);  // still loaded: SDL holds it
    if (!set_error_handler || !set_io_error_handler) return;
    watched = info.info.x11.window;
    previous_error_handler = set_error_handler(on_error);
    previous_io_error_handler = set_io_error_handler(on_io_error);
}

// The window closes normally: Xlib's own handlers again (a message box after it has a connection of its own).
void unwatch() {
    if (!set_error_handler || display) return;
    set_error_handler(previous_error_handler);
    set_io_error_handler(previous_io_error_handler);
    set_error_handler = nullptr;
    set_io_error_handler = nullptr;
    watched = 0;
}

bool gone() { return display || window; }

}  // namespace lost

class SdlSystem final : public System {
public:
    ~SdlSystem() override;
    bool open(const WindowSettings& settings);

    void show_graphics(const uint8_t* screen, const uint8_t* dac_rgb6) override;
    void show_text(const uint16_t* cells, int cursor_x, int cursor_y) override;
    void pump_events() override;
    bool headless() const override { return false; }
    void read_game_port(int stick, GamePortStick& out) override;
    void show_error(const std::string& line) override;

private:
    void drop_texture();
    void draw_text();
    void redraw();
    void present(const uint32_t* source, int w, int h, int first_row, int last_row);
    void toggle_fullscreen();
    void key_event(const SDL_KeyboardEvent& key);
    void open_sticks();
    void close_stick(SDL_JoystickID id);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    void present_scaled_by_cpu(const uint32_t* source, int w, int h, int first_row, int last_row);
    void present_scaled_by_renderer(const uint32_t* source, int w, int h, int first_row, int last_row);

    bool cpu_scaling_ = false;         // the software renderer: scaled here, copied by SDL
    SDL_Texture* picture_ = nullptr;   // CPU: the scaled picture, its size in the window; else the source
    SDL_Texture* upscaled_ = nullptr;  // renderer: whole multiple of the source, smoothed to its place
    int upscaled_w_ = 0, upscaled_h_ = 0;
    SDL_Rect picture_place_{};
    Scaler scaler_;                    // its plan also places the picture for the renderer's scaling
    int window_w_ = 0, window_h_ = 0;  // what the plan was made for
    ScaleMode scale_mode_ = ScaleMode::sharp;
    int max_texture_w_ = 0, max_texture_h_ = 0;

    Shown shown_ = Shown::nothing;
    std::vector<uint32_t> graphics_pixels_ = std::vector<uint32_t>(screen_width * screen_height);
    std::vector<uint32_t> text_pixels_ = std::vector<uint32_t>(text_w * text_h);
    std::array<uint16_t, text_cols * text_rows> cells_{};
    int cursor_x_ = -1, cursor_y_ = -1;
    bool cursor_on_ = true;

    ConsoleFont font_;
    std::array<uint32_t, 16> text_argb_{};

    // Keys whose press went to the window (Alt+Enter, F12), so their release does not reach the game either.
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

// True when the renderer is OpenGL rasterised in software (Mesa's llvmpipe or softpipe, or the like).
bool drawn_by_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || SDL_strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int gl_renderer = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string || !SDL_GL_GetCurrentContext()) return false;
    const auto* name = reinterpret_cast<const char*>(get_string(gl_renderer));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (SDL_strstr(name, soft)) return true;
    return false;
}

SdlSystem::~SdlSystem() {
    // A display that is gone takes its window with it; a call on it would only fail again.
    if (lost::gone()) return;
    lost::unwatch();
    for (auto& stick : sticks_) {
        if (stick.pad) SDL_GameControllerClose(stick.pad);
        else if (stick.joystick) SDL_JoystickClose(stick.joystick);
    }
    drop_texture();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool SdlSystem::open(const WindowSettings& settings) {
    scale_mode_ = settings.scaling;
    auto no_display = [](const char* what) {
        std::fprintf(stderr, "zmarlo: no display to open (%s: %s)\n", what, SDL_GetError());
        return false;
    };
    // Alt-Tab away from full screen leaves the window where it is.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The software renderer's pixels go to the X server directly (shared memory), not through OpenGL.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_ClearError();
    if (!start_video()) {
        const char* why = SDL_GetError();
        std::fprintf(stderr, "zmarlo: no display to open (%s)\n",
                     *why ? why : "neither DISPLAY nor WAYLAND_DISPLAY is set");
        return false;
    }

    // The size asked for (1280 x 960 by default), shrunk to fit a smaller desktop with its shape kept.
    int w = default_window_w, h = default_window_h;
    if (settings.width > 0 && settings.height > 0) {
        w = std::max(settings.width, 320);
        h = std::max(settings.height, 240);
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (w > usable.w || h > usable.h)) {
        const double shrink = std::min(double(usable.w) / w, double(usable.h) / h);
        w = std::max(int(w * shrink), 320);
        h = std::max(int(h * shrink), 240);
    }
    const Uint32 window_flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, window_flags);
    if (!window_) return no_display("window");
    SDL_SetWindowMinimumSize(window_, 320, 240);
    if (settings.fullscreen) SDL_ShowCursor(SDL_DISABLE);

    // No vsync: the common layer paces the frames.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // OpenGL drawn by the CPU (no graphics card) costs several times what putting the finished picture
    // into the window does; unless a renderer was asked for, use SDL's own software one then.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderer_ && !(asked && *asked) && drawn_by_cpu(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        SDL_DestroyWindow(window_);  // a window made for OpenGL keeps its GL surface
        window_ = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, window_flags);
        if (!window_) return no_display("window");
        SDL_SetWindowMinimumSize(window_, 320, 240);
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return no_display("renderer");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        max_texture_w_ = info.max_texture_width;
        max_texture_h_ = info.max_texture_height;
        cpu_scaling_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }

    SDL_StopTextInput();  // the game reads key positions, not typed text
    lost::watch(window_);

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

void SdlSystem::drop_texture() {
    for (SDL_Texture** t : {&picture_, &upscaled_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    upscaled_w_ = upscaled_h_ = 0;
    window_w_ = window_h_ = 0;  // the next picture makes a new plan and textures
}

void SdlSystem::show_graphics(const uint8_t* screen, const uint8_t* dac) {
    if (lost::gone()) return;
    std::array<uint32_t, dac_entries> argb;
    for (int i = 0; i < dac_entries; ++i) argb[i] = rgb6_to_argb(dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]);
    // The rows that differ from what the window shows (waits re-show an unchanged page many times a second).
    int first = shown_ == Shown::graphics ? screen_height : 0, last = shown_ == Shown::graphics ? -1 : screen_height - 1;
    for (int y = 0; y < screen_height; ++y) {
        uint32_t* row = graphics_pixels_.data() + y * screen_width;
        const uint8_t* in = screen + y * screen_width;
        bool changed = false;
        for (int x = 0; x < screen_width; ++x) {
            const uint32_t c = argb[in[x]];
            changed |= row[x] != c;
            row[x] = c;
        }
        if (changed) {
            first = std::min(first, y);
            last = y;
        }
    }
    if (first > last) return;
    shown_ = Shown::graphics;
    present(graphics_pixels_.data(), screen_width, screen_height, first, last);
}

void SdlSystem::show_text(const uint16_t* cells, int cursor_x, int cursor_y) {
    if (lost::gone()) return;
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
    present(text_pixels_.data(), text_w, text_h, 0, text_h - 1);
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
}

void SdlSystem::redraw() {
    if (shown_ == Shown::graphics) present(graphics_pixels_.data(), screen_width, screen_height, 0, -1);
    else if (shown_ == Shown::text) present(text_pixels_.data(), text_w, text_h, 0, -1);
}

// Shows a source picture whose rows first..last changed since it was last shown (none: the window only
// needs drawing again).
void SdlSystem::present(const uint32_t* source, int w, int h, int first_row, int last_row) {
    if (cpu_scaling_) present_scaled_by_cpu(source, w, h, first_row, last_row);
    else present_scaled_by_renderer(source, w, h, first_row, last_row);
}

void SdlSystem::present_scaled_by_renderer(const uint32_t* source, int w, int h, int first_row, int last_row) {
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0) return;
    const ScalePlan& plan = scaler_.plan();
    if (!picture_ || out_w != window_w_ || out_h != window_h_ || plan.src_w != w || plan.src_h != h) {
        ScalePlan fresh = plan_scale(w, h, out_w, out_h, scale_mode_);
        if (fresh.out_w <= 0) return;
        if (!picture_ || plan.src_w != w || plan.src_h != h) {
            if (picture_) SDL_DestroyTexture(picture_);
            picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!picture_) return;
            SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
        }
        picture_place_ = {fresh.out_x, fresh.out_y, fresh.out_w, fresh.out_h};
        scaler_.set_plan(std::move(fresh));
        window_w_ = out_w;
        window_h_ = out_h;
        first_row = 0;
        last_row = h - 1;
    }
    if (first_row <= last_row) {
        const SDL_Rect rows = {0, first_row, w, last_row - first_row + 1};
        SDL_UpdateTexture(picture_, &rows, source + first_row * w, w * 4);
    }

    // Whole multiples at least as large as the picture's place, within what the renderer can hold; the
    // whole-multiples mode is one nearest-neighbour draw.
    const SDL_Rect& dst = picture_place_;
    int sx = std::max(1, (dst.w + w - 1) / w), sy = std::max(1, (dst.h + h - 1) / h);
    if (max_texture_w_ > 0) sx = std::max(1, std::min(sx, max_texture_w_ / w));
    if (max_texture_h_ > 0) sy = std::max(1, std::min(sy, max_texture_h_ / h));
    SDL_Texture* shown = picture_;
    const bool exact = dst.w % w == 0 && dst.h % h == 0;
    if (!exact && (sx > 1 || sy > 1) && SDL_RenderTargetSupported(renderer_)) {
        if (!upscaled_ || upscaled_w_ != w * sx || upscaled_h_ != h * sy) {
            if (upscaled_) SDL_DestroyTexture(upscaled_);
            upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w * sx,
                                          h * sy);
            upscaled_w_ = upscaled_ ? w * sx : 0;
            upscaled_h_ = upscaled_ ? h * sy : 0;
            if (upscaled_) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
        }
        if (upscaled_ && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
            SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
            shown = upscaled_;
        }
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

void SdlSystem::present_scaled_by_cpu(const uint32_t* source, int w, int h, int first_row, int last_row) {
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0) return;

    const ScalePlan& plan = scaler_.plan();
    if (!picture_ || out_w != window_w_ || out_h != window_h_ || plan.src_w != w || plan.src_h != h) {
        // A renderer with a texture size limit gets the largest picture it holds, stretched to its place.
        const int cap_w = max_texture_w_ > 0 ? std::min(out_w, max_texture_w_) : out_w;
        const int cap_h = max_texture_h_ > 0 ? std::min(out_h, max_texture_h_) : out_h;
        ScalePlan fresh = plan_scale(w, h, cap_w, cap_h, scale_mode_);
        if (fresh.out_w <= 0) return;
        if (picture_) SDL_DestroyTexture(picture_);
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fresh.out_w,
                                     fresh.out_h);
        if (!picture_) return;
        if (cap_w == out_w && cap_h == out_h) {
            picture_place_ = {fresh.out_x, fresh.out_y, fresh.out_w, fresh.out_h};
            SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);  // copied pixel for pixel
        } else {
            const ScalePlan place = plan_scale(w, h, out_w, out_h, ScaleMode::sharp);
            picture_place_ = {place.out_x, place.out_y, place.out_w, place.out_h};
            SDL_SetTextureScaleMode(picture_, SDL_ScaleModeLinear);
        }
        scaler_.set_plan(std::move(fresh));
        window_w_ = out_w;
        window_h_ = out_h;
        first_row = 0;
        last_row = h - 1;
    }

    int out_first = 0, out_last = 0;
    if (first_row <= last_row && scaler_.rows_for(first_row, last_row, out_first, out_last)) {
        const SDL_Rect rows = {0, out_first, scaler_.plan().out_w, out_last - out_first + 1};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(picture_, &rows, &pixels, &pitch) != 0) return;
        scaler_.scale(source, first_row, last_row, static_cast<uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(picture_);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture_, nullptr, &picture_place_);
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
        // The screenshot key is the window's, never the game's.
        if (sc == SDL_SCANCODE_F12) {
            if (!key.repeat) take_screenshot();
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
    if (lost::gone()) {
        // Once: the exit chain that follows may poll again.
        if (lost::window && !std::exchange(lost::window_reported, true))
            display_lost("the window was destroyed by another program");
        return;
    }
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
            case SDL_RENDER_DEVICE_RESET:
                drop_texture();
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
            present(text_pixels_.data(), text_w, text_h, 0, text_h - 1);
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
    if (number < 1 || number > 2 || lost::gone()) return;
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

// A player who started the game from a menu has no terminal to read the stop's line on.
void SdlSystem::show_error(const std::string& line) {
    if (lost::gone()) return;
    SDL_HideWindow(window_);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, error_title, line.c_str(), nullptr) != 0)
        std::fprintf(stderr, "zmarlo: no message box (%s)\n", SDL_GetError());
}

}  // namespace

std::unique_ptr<System> make_sdl_system(const WindowSettings& window) {
    auto system = std::make_unique<SdlSystem>();
    if (!system->open(window)) return nullptr;
    return system;
}

}  // namespace platform
