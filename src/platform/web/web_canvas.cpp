// The page's canvas. A browser without a graphics card draws WebGL on the CPU, at several times the cost of
// the picture itself and too slowly to keep the game's pace; there the game scales its picture itself and
// puts the changed rows straight into a 2D canvas. With a graphics card SDL's WebGL renderer draws as
// everywhere else. Either way each new picture's time is noted for the page's measure of frame pacing.
// Besides, whether the page has seen a gamepad (it listens for them only now and then until one shows).
#include <emscripten.h>

#include "platform/sdl/sdl_system.h"

namespace platform {

namespace {

// The page asks whether the browser would draw WebGL on the CPU while the module downloads (index.html).
EM_JS(int, webgl_on_cpu, (), { return Module.zmWebglOnCpu ? 1 : 0; });

// Set by the page's touch script once a gamepad has shown itself.
EM_JS(int, pad_seen, (), { return Module.zmPadSeen ? 1 : 0; });

EM_JS(int, canvas_width, (), { return Module.canvas ? Module.canvas.width : 0; });
EM_JS(int, canvas_height, (), { return Module.canvas ? Module.canvas.height : 0; });

EM_JS(void, put_image, (const uint32_t* pixels, int w, int rows, int x, int y, int black_first), {
    let page = Module.zmCanvas;
    if (!page || page.canvas !== Module.canvas) {
        // Opaque: the compositor need not blend it with the page under it. Desynchronized: the browser shows
        // what was put without first copying the whole canvas for its compositor at every picture.
        page = Module.zmCanvas = Module.canvas.getContext('2d', {alpha: false, desynchronized: true});
        if (!page) return;
    }
    if (black_first) {
        page.fillStyle = '#000';
        page.fillRect(0, 0, page.canvas.width, page.canvas.height);
    }
    page.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * rows * 4), w, rows), x, y);
});

// The times of the last 4096 pictures shown, in the page's clock (performance.now, ms); count goes on.
EM_JS(void, note_frame, (), {
    const frames = Module.zmFrames || (Module.zmFrames = {times: new Float64Array(4096), count: 0});
    frames.times[frames.count % 4096] = performance.now();
    frames.count++;
});

}  // namespace

bool page_canvas_wanted() { return webgl_on_cpu() != 0; }

bool page_canvas_size(int& w, int& h) {
    w = canvas_width();
    h = canvas_height();
    return w > 0 && h > 0;
}

void page_canvas_put(const uint32_t* pixels, int w, int rows, int x, int y, bool black_first) {
    put_image(pixels, w, rows, x, y, black_first);
}

void page_frame_shown() { note_frame(); }

bool page_pad_seen() { return pad_seen() != 0; }

}  // namespace platform
