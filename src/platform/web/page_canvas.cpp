// The page's canvas. A browser without a graphics card draws WebGL on the CPU, at several times the cost of
// the picture itself and too slowly to keep the game's pace; there the game scales its picture itself and
// puts the changed rows straight into a 2D canvas. With a graphics card SDL's WebGL renderer draws as
// everywhere else.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/sdl/picture_plan.h"
#include "platform/sdl/sdl_home.h"
#include "platform/web/page.h"
#include "platform/web/page_bridge.h"

namespace platform {

namespace {

class PageCanvas final : public PictureOutput {
public:
    explicit PageCanvas(ScaleMode mode) : mode_(mode) {
        drawing = this;
        set_before_page_turn([] { drawing->put_held(); });
    }
    ~PageCanvas() override {
        set_before_page_turn(nullptr);
        drawing = nullptr;
    }
    void present(const uint32_t* source, int w, int h, int first_row, int last_row) override;
    bool takes_rgba() const override { return true; }

private:
    void put_held();
    void put(const uint32_t* source, int w, int h, int first_row, int last_row);

    static PageCanvas* drawing;  // the one whose pictures wait for the page's turn
    ScaleMode mode_;
    PicturePlan plan_;
    std::vector<uint32_t> pixels_;  // the scaled picture, its size on the canvas
    // The page shows nothing until it gets its turn, so the pictures given until then are put once, then:
    // the last source, the union of its changed rows, and whether the canvas must be given all of it.
    struct Held {
        const uint32_t* source = nullptr;
        int w = 0, h = 0, first = 0, last = -1;
        bool held = false, whole = false;
    } held_;
};

PageCanvas* PageCanvas::drawing = nullptr;

// A text screen is shown anew at each line written, and a picture may be shown more than once between two
// of the page's turns; only the last is seen, and it is put once.
void PageCanvas::present(const uint32_t* source, int w, int h, int first_row, int last_row) {
    Held& p = held_;
    if (!p.held || source != p.source || w != p.w || h != p.h) {
        if (p.held) first_row = 0, last_row = h - 1;  // another picture took the place of the one held: all of it
        p = Held{source, w, h, h, -1, false, false};
    }
    if (first_row > last_row) p.whole = true;
    else p.first = std::min(p.first, first_row), p.last = std::max(p.last, last_row);
    p.held = true;
}

void PageCanvas::put_held() {
    Held& p = held_;
    if (!p.held) return;
    p.held = false;
    if (p.first <= p.last) put(p.source, p.w, p.h, p.first, p.last);
    if (p.whole) put(p.source, p.w, p.h, 0, -1);
}

// The canvas keeps what it was given, so only the changed rows are put; it is blacked out and given the
// whole picture when its size changes or when asked to draw again (a canvas given its size anew, even the
// same one, forgets its pixels).
void PageCanvas::put(const uint32_t* source, int w, int h, int first_row, int last_row) {
    int out_w = 0, out_h = 0;
    if (!page::canvas_size(out_w, out_h)) return;
    const PicturePlan::Fit fit = plan_.fit(w, h, out_w, out_h, mode_);
    if (fit == PicturePlan::Fit::none) return;
    const bool fresh = fit == PicturePlan::Fit::fresh;
    Scaler& scaler = plan_.scaler();
    const int pitch = scaler.plan().out_w;
    if (fresh) {
        pixels_.assign(size_t(pitch) * size_t(scaler.plan().out_h), 0);
        first_row = 0;
        last_row = h - 1;
    }
    int out_first = 0, out_last = scaler.plan().out_h - 1;
    if (first_row <= last_row) {
        if (!scaler.rows_for(first_row, last_row, out_first, out_last)) return;
        scaler.scale(source, first_row, last_row, pixels_.data() + size_t(out_first) * pitch, pitch);
    }
    const bool whole = fresh || first_row > last_row;
    if (whole) out_first = 0, out_last = scaler.plan().out_h - 1;
    page::put_image(pixels_.data() + size_t(out_first) * pitch, pitch, out_last - out_first + 1, plan_.place().x,
                    plan_.place().y + out_first, whole);
    note_frame_shown();
}

}  // namespace

// The page asks whether the browser would draw WebGL on the CPU while the module downloads (index.html); a
// renderer asked for by name (?renderer=) is SDL's to open.
std::unique_ptr<PictureOutput> own_picture_output(ScaleMode mode) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if ((asked && *asked) || !page::webgl_on_cpu()) return nullptr;
    return std::make_unique<PageCanvas>(mode);
}

}  // namespace platform
