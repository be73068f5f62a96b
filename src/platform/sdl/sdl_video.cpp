// The window's picture: the 320 x 200 graphics page or the 80 x 25 text console.
//
// Both pictures are shown as a VGA monitor shows them: stretched to 4:3 and letterboxed in the window. To
// keep pixels sharp without uneven columns, the picture is blown up by whole multiples (nearest neighbour)
// to at least its place in the window, then smoothly scaled down to it. A graphics card does that in two
// draws from a small texture. Without one, OpenGL or Direct3D drawn by the CPU costs several times what SDL's
// software renderer does, so the software renderer is taken (at once when OpenGL names its software
// rasteriser, else when the first pictures show what they cost: present_cost.h) and the picture is scaled on
// the CPU (platform/scaler.h) into a texture of its size in the window, which is only copied. A home with a place of
// its own for the pictures (a page whose browser would draw WebGL on the CPU: web/page_canvas.cpp) gets them
// there instead. Every way plans its scaling in one place (picture_plan.h). A picture that has not changed
// is not sent again, and of one that has, only the changed rows are.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/sdl/sdl_system.h"

namespace platform {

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

void SdlSystem::drop_texture() {
    for (SDL_Texture** t : {&picture_, &upscaled_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    upscaled_w_ = upscaled_h_ = 0;
    plan_.forget();  // the next picture makes a new plan and textures
}

void SdlSystem::show_graphics(const uint8_t* screen, const uint8_t* dac) {
    if (display_gone_under()) return;
    std::array<uint32_t, dac_entries> argb;
    for (int i = 0; i < dac_entries; ++i) argb[i] = colour(dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]);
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
    if (display_gone_under()) return;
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
    if (own_output_) {
        own_output_->present(source, w, h, first_row, last_row);
        return;
    }
    cost_watch_.picture_begins();
    if (cpu_scaling_) present_scaled_by_cpu(source, w, h, first_row, last_row);
    else present_scaled_by_renderer(source, w, h, first_row, last_row);
    if (cost_watch_.picture_ends()) draw_in_software();
}

// Showing the pictures costs more than the game's own work: the renderer draws them on the CPU, whatever it
// calls itself. SDL's software renderer puts the finished picture into the window for a fraction of that.
// Only the way the pictures reach the window changes; the game goes on as it was.
void SdlSystem::draw_in_software() {
    SDL_RendererInfo info{};
    const std::string name = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "default";
    const PresentCostSample& s = cost_watch_.sample();
    const double each_ms = 1000 * (s.process - (s.game - s.presenting)) / s.pictures;
    drop_texture();
    SDL_DestroyRenderer(renderer_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);  // the one there was, as a last resort
    if (!renderer_) {
        std::fprintf(stderr, "zmarlo: no renderer for the window (%s)\n", SDL_GetError());
        return;
    }
    read_renderer();
    std::fprintf(stderr,
                 "zmarlo: showing a picture through the %s renderer took %.0f ms of CPU, more than the game's "
                 "own work; the software renderer draws them from now on (SDL_RENDER_DRIVER=%s keeps that one)\n",
                 name.c_str(), each_ms, name.c_str());
    redraw();
}

void SdlSystem::present_scaled_by_renderer(const uint32_t* source, int w, int h, int first_row, int last_row) {
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0) return;
    const PicturePlan::Fit fit = plan_.fit(w, h, out_w, out_h, scale_mode_);
    if (fit == PicturePlan::Fit::none) return;
    if (fit == PicturePlan::Fit::fresh || !picture_) {
        int tw = 0, th = 0;
        if (!picture_ || SDL_QueryTexture(picture_, nullptr, nullptr, &tw, &th) != 0 || tw != w || th != h) {
            if (picture_) SDL_DestroyTexture(picture_);
            picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!picture_) {
                plan_.forget();
                return;
            }
            SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
        }
        first_row = 0;
        last_row = h - 1;
    }
    if (first_row <= last_row) {
        const SDL_Rect rows = {0, first_row, w, last_row - first_row + 1};
        SDL_UpdateTexture(picture_, &rows, source + first_row * w, w * 4);
    }

    // Whole multiples at least as large as the picture's place, within what the renderer can hold; the
    // whole-multiples mode is one nearest-neighbour draw.
    const SDL_Rect& dst = plan_.place();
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
    note_frame_shown();
}

void SdlSystem::present_scaled_by_cpu(const uint32_t* source, int w, int h, int first_row, int last_row) {
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0) return;

    // A renderer with a texture size limit gets the largest picture it holds, stretched to its place.
    const PicturePlan::Fit fit = plan_.fit(w, h, out_w, out_h, scale_mode_, max_texture_w_, max_texture_h_);
    if (fit == PicturePlan::Fit::none) return;
    if (fit == PicturePlan::Fit::fresh || !picture_) {
        if (picture_) SDL_DestroyTexture(picture_);
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     plan_.scale().out_w, plan_.scale().out_h);
        if (!picture_) {
            plan_.forget();
            return;
        }
        // Copied pixel for pixel, or stretched smoothly when capped.
        SDL_SetTextureScaleMode(picture_, plan_.stretched() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        first_row = 0;
        last_row = h - 1;
    }
    int out_first = 0, out_last = 0;
    Scaler& scaler = plan_.scaler();
    if (first_row <= last_row && scaler.rows_for(first_row, last_row, out_first, out_last)) {
        const SDL_Rect rows = {0, out_first, scaler.plan().out_w, out_last - out_first + 1};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(picture_, &rows, &pixels, &pitch) != 0) return;
        scaler.scale(source, first_row, last_row, static_cast<uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(picture_);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture_, nullptr, &plan_.place());
    SDL_RenderPresent(renderer_);
    note_frame_shown();
}

void SdlSystem::toggle_fullscreen() {
    if (home_toggles_fullscreen()) return;
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    redraw();
}

}  // namespace platform
