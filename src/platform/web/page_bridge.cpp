// The game's side of the bridge to the page's script: every value and call that crosses between the C++ and
// the page is here; the page's side is web/bridge.js, which names the same things.
//
// The page sets for the game:
//   Module.zmWebglOnCpu   the browser would draw WebGL on the CPU: the game puts its pictures in a 2D canvas
//   Module.zmPadSeen      a gamepad has shown itself: the game may take the pads
//   Module.zmKeepSettings copies the settings folder into the browser's storage
//   Module.zmHeld         the game waits, drawing and playing nothing: the page is hidden, or asks the player
//   Module.zmFullscreen   the page's full screen on or off (the game's full screen key)
//   Module.zmSetupLeft    the setup screen was left for play
//   Module.zmSaid         a short note beside the picture (a screenshot offered)
//   Module.zmStartSound   starts the page's sound if the player has touched or pressed a key
// The game sets for the page:
//   Module.zmCanvas       the 2D context the game draws into (none: SDL's WebGL renderer draws)
//   Module.zmFrames       the times of the last pictures shown, for the measure of frame pacing
//   Module.zmSoundResting the game put its sound to rest in a silence (not the browser before a gesture)
//   Module.zmActions      the game's actions by name, each with its key byte, for the touch controls
//   Module.zmSound        the page's own sound: {open, fill(frames)}; the page adds its context and node
// The page calls (exported as Module._zm_*):
//   zm_touch_key, zm_touch_screenshot, zm_text_screen_shown, zm_hand_actions, zm_sound_fill (page_sound.cpp)
#include "platform/web/page_bridge.h"

#include <emscripten.h>

#include <string>

#include "platform/bindings.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/web/page.h"

namespace platform::page {

namespace {

// Asked while the module downloads: the first WebGL context can take a while.
EM_JS(int, js_webgl_on_cpu, (), { return Module.zmWebglOnCpu ? 1 : 0; });

EM_JS(int, js_pad_seen, (), { return Module.zmPadSeen ? 1 : 0; });

EM_JS(int, js_held, (), { return Module.zmHeld ? 1 : 0; });

// Until the page lets the game go on, or a second at most.
EM_ASYNC_JS(void, js_wait_until_free, (), {
    await new Promise((resolve) => {
        (Module.zmWhenFree || (Module.zmWhenFree = [])).push(resolve);
        setTimeout(resolve, 1000);
    });
});

EM_JS(int, js_fullscreen, (), {
    if (!Module.zmFullscreen) return 0;
    Module.zmFullscreen();
    return 1;
});

EM_JS(void, js_setup_left, (), {
    if (Module.zmSetupLeft) Module.zmSetupLeft();
});

EM_JS(int, js_canvas_width, (), { return Module.canvas ? Module.canvas.width : 0; });
EM_JS(int, js_canvas_height, (), { return Module.canvas ? Module.canvas.height : 0; });

EM_JS(void, js_put_image, (const uint32_t* pixels, int w, int rows, int x, int y, int black_first), {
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
EM_JS(void, js_note_frame, (), {
    const frames = Module.zmFrames || (Module.zmFrames = {times: new Float64Array(4096), count: 0});
    frames.times[frames.count % 4096] = performance.now();
    frames.count++;
});

// The page's own sound where the browser has audio worklets (a page served over plain http from elsewhere
// than this machine has none).
EM_JS(int, js_has_sound_worklet, (), {
    return typeof AudioWorkletNode !== 'undefined' && typeof window !== 'undefined' && window.isSecureContext ? 1 : 0;
});

// The worklet's buffers come from the game's mixer from here on; the page starts the sound at the player's
// first touch or key (at once, after one), as browsers let it.
EM_JS(void, js_start_sound, (), {
    const sound = Module.zmSound || (Module.zmSound = {});
    sound.open = true;
    sound.fill = (frames) => {
        const at = _zm_sound_fill(frames) >> 2;
        return HEAPF32.slice(at, at + frames);
    };
    if (Module.zmStartSound) Module.zmStartSound();
});

EM_JS(void, js_close_sound, (), {
    const sound = Module.zmSound;
    if (!sound) return;
    sound.open = false;
    if (sound.node) sound.node.port.postMessage('flush');
});

EM_JS(void, js_rest_sound, (), {
    const sound = Module.zmSound && Module.zmSound.context || Module.SDL2 && Module.SDL2.audioContext;
    if (!sound || sound.state !== 'running') return;
    Module.zmSoundResting = true;
    sound.suspend().catch(() => {});
});

EM_JS(int, js_wake_sound, (), {
    if (!Module.zmSoundResting) return 0;
    Module.zmSoundResting = false;
    const sound = Module.zmSound && Module.zmSound.context || Module.SDL2 && Module.SDL2.audioContext;
    // The game may close the sound before it is back (a stop at the end of the game wakes it too).
    if (sound && sound.state === 'suspended') sound.resume().catch(() => {});
    return 1;
});

// Hands the file at `path` in the program's memory file system to the browser as a download named `name`.
EM_JS(void, js_download_file, (const char* path, const char* name), {
    const file = UTF8ToString(path);
    const bytes = FS.readFile(file);
    FS.unlink(file);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    if (Module.zmSaid) Module.zmSaid('Screenshot ' + link.download + ' offered as a download');
});

// The game for node has no page and keeps its files where it wrote them.
EM_JS(void, js_keep_settings, (), {
    if (Module.zmKeepSettings) Module.zmKeepSettings();
});

EM_JS(void, js_add_action, (const char* name, int make), {
    (Module.zmActions || (Module.zmActions = {}))[UTF8ToString(name)] = make;
});

}  // namespace

bool webgl_on_cpu() { return js_webgl_on_cpu() != 0; }
bool pad_seen() { return js_pad_seen() != 0; }
bool held() { return js_held() != 0; }
void wait_until_free() { js_wait_until_free(); }
bool fullscreen() { return js_fullscreen() != 0; }
void setup_left() { js_setup_left(); }
bool canvas_size(int& w, int& h) {
    w = js_canvas_width();
    h = js_canvas_height();
    return w > 0 && h > 0;
}
void put_image(const uint32_t* pixels, int w, int rows, int x, int y, bool black_first) {
    js_put_image(pixels, w, rows, x, y, black_first ? 1 : 0);
}
void note_frame() { js_note_frame(); }
bool has_sound_worklet() { return js_has_sound_worklet() != 0; }
void start_sound() { js_start_sound(); }
void close_sound() { js_close_sound(); }
void rest_sound() { js_rest_sound(); }
bool wake_sound() { return js_wake_sound() != 0; }
void download_file(const char* path, const char* name) { js_download_file(path, name); }
void keep_settings() { js_keep_settings(); }

}  // namespace platform::page

// The game's actions for the touch controls, by their settings names, each with the key byte the game reads
// for it; go_on, Enter, with which a tap goes on from a text screen as a key does. The window's own
// actions (full screen, screenshot) have no key byte and are the page's.
extern "C" EMSCRIPTEN_KEEPALIVE void zm_hand_actions() {
    for (int a = 0; a < platform::action_count; ++a) {
        const platform::ActionInfo& action = platform::action_info(a);
        if (action.game_byte == 0) continue;
        const std::string name(action.setting);
        platform::page::js_add_action(name.c_str(), action.game_byte);
    }
    platform::page::js_add_action("go_on", 0x1C);
    // The game's questions ("Use Joystick? (Y/N)") take the letters.
    platform::page::js_add_action("yes", 0x15);
    platform::page::js_add_action("no", 0x31);
}

// A tap goes on from a text screen, as a key does, but means nothing over the picture in play.
extern "C" EMSCRIPTEN_KEEPALIVE int zm_text_screen_shown() {
    return platform::video_mode() != platform::mode_13h;
}

// The touch controls press the game's own keys, not the host's: each gives the set-1 make code of its key
// (extended for a grey key), down at a press and at each repeat, up when let go, and joins the road of the
// keyboard's keys where the host's key has already become the game's.
extern "C" EMSCRIPTEN_KEEPALIVE void zm_touch_key(int make, int extended, int down) {
    const auto code = static_cast<uint8_t>(make & 0x7F);
    if (down) {
        platform::host_key_down(code, extended != 0);
    } else {
        platform::host_key_up(code, extended != 0);
    }
}

// The touch controls' screenshot button, as the screenshot key does.
extern "C" EMSCRIPTEN_KEEPALIVE void zm_touch_screenshot() { platform::offer_screenshot_download(); }
