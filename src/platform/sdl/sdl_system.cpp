// The SDL backend's start and end: SDL's video, the window and its renderer, and the sticks let go.
#include <cstdio>

#include "platform/os.h"
#include "platform/sdl/sdl_system.h"

namespace platform {

// A window needs an X or Wayland display. Left to itself SDL would fall back to an invisible off-screen
// driver (and the Wayland library would complain on stderr), so only the drivers with a display named in
// the environment are tried, unless SDL_VIDEODRIVER asks for a particular one. A home whose SDL has neither
// (Windows, the page) starts the one driver it has.
bool start_video() {
    // Ctrl-C and kill end the game through its own exit chain (ending.cpp), not through a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (requested && *requested) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // A home with a driver of its own (Windows, the page's canvas), not one reached through a display named
    // in the environment.
    bool through_display = false;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        through_display = through_display || SDL_strcmp(name, "x11") == 0 || SDL_strcmp(name, "wayland") == 0;
    }
    if (!through_display) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    for (const char* driver : {"x11", "wayland"}) {
        const char* display = SDL_getenv(driver[0] == 'x' ? "DISPLAY" : "WAYLAND_DISPLAY");
        if (!display || !*display) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
}

SdlSystem::~SdlSystem() {
    own_output_.reset();
    // A display that is gone takes its window with it; a call on it would only fail again.
    if (display_gone_under()) return;
    unwatch_display();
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

namespace {

bool no_display(const char* what) {
    std::fprintf(stderr, "zmarlo: no display to open (%s: %s)\n", what, SDL_GetError());
    return false;
}

}  // namespace

namespace {

// The game's icon on the window (its title bar, the task bar, Alt-Tab).
void show_icon(SDL_Window* window, const WindowSettings& settings) {
    if (!settings.icon_rgba || settings.icon_size <= 0) return;
    const int side = settings.icon_size;
    // SDL only reads the pixels, and copies them into the window's icon.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(settings.icon_rgba), side, side, 32,
                                                           side * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

bool SdlSystem::open(const WindowSettings& settings) {
    scale_mode_ = settings.scaling;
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

    // A home with a place of its own for the pictures gets no renderer at all (a page's canvas that once held
    // a WebGL context can never take a 2D one).
    own_output_ = own_picture_output(scale_mode_);
    rgba_pixels_ = own_output_ && own_output_->takes_rgba();
    if (!own_output_ && !open_renderer(w, h, window_flags)) return false;
    show_icon(window_, settings);

    SDL_StopTextInput();  // the game reads key positions, not typed text
    watch_display(window_);

    load_console_font(console_font_file(), font_);  // without the font, text shows as boxes
    for (int i = 0; i < 16; ++i)
        text_argb_[i] = colour(text_colours[i][0], text_colours[i][1], text_colours[i][2]);

    if (may_look_for_pads()) start_sticks();

    if (renderer_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
    }
    return true;
}

// The window's renderer: a graphics card's when there is one, else SDL's software one.
bool SdlSystem::open_renderer(int w, int h, Uint32 window_flags) {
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
    read_renderer();
    // A renderer the player named is kept whatever it costs; the software one is the cheapest there is.
    if ((asked && *asked) || cpu_scaling_) cost_watch_.stop();
    return true;
}

// What the renderer can hold, and whether it is SDL's software one, whose pictures are scaled here.
void SdlSystem::read_renderer() {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        max_texture_w_ = info.max_texture_width;
        max_texture_h_ = info.max_texture_height;
        cpu_scaling_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

std::unique_ptr<System> make_sdl_system(const WindowSettings& window) {
    auto system = std::make_unique<SdlSystem>();
    if (!system->open(window)) return nullptr;
    return system;
}

}  // namespace platform
